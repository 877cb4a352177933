// The "Split" tool as the sidebar, the workspace and the options column show it.
import { Scissors } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { SplitOptions } from './SplitOptions';
import { SplitView } from './SplitView';

export const splitTool: ToolDefinition = {
  id: 'Split',
  group: 'Organize',
  icon: Scissors,
  worksOnDocument: true,
  view: ({ activeDoc }) => <SplitView activeDoc={activeDoc} />,
  panel: ({ activeDoc }) => <SplitOptions activeDoc={activeDoc} />,
};
