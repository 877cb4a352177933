// The "Compress" tool as the sidebar, the workspace and the options column show it.
import { Gauge } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { CompressOptions } from './CompressOptions';
import { CompressView } from './CompressView';

export const compressTool: ToolDefinition = {
  id: 'Compress',
  group: 'Advanced',
  icon: Gauge,
  worksOnDocument: true,
  view: ({ activeDoc }) => <CompressView activeDoc={activeDoc} />,
  panel: () => <CompressOptions />,
};
