// The "Batch Process" tool as the sidebar, the workspace and the options column show it.
import { Layers } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { BatchOptions } from './BatchOptions';
import { BatchPanelHost } from './BatchPanelHost';
import { BatchView } from './BatchView';

export const batchTool: ToolDefinition = {
  id: 'Batch Process',
  group: 'Advanced',
  icon: Layers,
  worksOnDocument: true,
  view: ({ activeDoc }) => <BatchView activeDoc={activeDoc} />,
  panel: () => <BatchPanelHost render={(inputs) => <BatchOptions {...inputs} />} />,
};
