// The "Rendering" tool as the sidebar, the workspace and the options column show it.
import { Image } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { RenderOptions } from './RenderOptions';
import { RenderView } from './RenderView';

export const renderingTool: ToolDefinition = {
  id: 'Rendering',
  group: 'Advanced',
  icon: Image,
  worksOnDocument: true,
  view: ({ activeDoc }) => <RenderView activeDoc={activeDoc} />,
  panel: ({ activeDoc }) => <RenderOptions activeDoc={activeDoc} />,
};
