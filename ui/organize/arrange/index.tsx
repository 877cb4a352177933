// The "Arrange Pages" tool as the sidebar, the workspace and the options column show it.
import { ArrowUpDown } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { ArrangeOptions } from './ArrangeOptions';
import { ArrangeView } from './ArrangeView';

export const arrangeTool: ToolDefinition = {
  id: 'Arrange Pages',
  group: 'Organize',
  icon: ArrowUpDown,
  worksOnDocument: true,
  view: ({ activeDoc }) => <ArrangeView activeDoc={activeDoc} />,
  panel: ({ activeDoc }) => <ArrangeOptions activeDoc={activeDoc} />,
};
