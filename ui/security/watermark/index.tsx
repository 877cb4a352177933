// The "Watermark" tool as the sidebar, the workspace and the options column show it.
import { Droplet } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { WatermarkOptions } from './WatermarkOptions';
import { WatermarkView } from './WatermarkView';

export const watermarkTool: ToolDefinition = {
  id: 'Watermark',
  group: 'Security',
  icon: Droplet,
  worksOnDocument: true,
  view: ({ activeDoc }) => <WatermarkView activeDoc={activeDoc} />,
  panel: () => <WatermarkOptions />,
};

export { imageFileName } from './watermarkTool';
