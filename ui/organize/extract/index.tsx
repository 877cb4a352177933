// The "Extract Pages" tool as the sidebar, the workspace and the options column show it.
import { FileOutput } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { ExtractOptions } from './ExtractOptions';
import { ExtractView } from './ExtractView';

export const extractTool: ToolDefinition = {
  id: 'Extract Pages',
  group: 'Organize',
  icon: FileOutput,
  worksOnDocument: true,
  view: ({ activeDoc }) => <ExtractView activeDoc={activeDoc} />,
  panel: ({ activeDoc }) => <ExtractOptions activeDoc={activeDoc} />,
};
