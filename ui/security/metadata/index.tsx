// The "Metadata" tool as the sidebar, the workspace and the options column show it.
import { Tags } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { MetadataOptions } from './MetadataOptions';
import { MetadataView } from './MetadataView';

export const metadataTool: ToolDefinition = {
  id: 'Metadata',
  group: 'Security',
  icon: Tags,
  worksOnDocument: true,
  view: ({ activeDoc }) => <MetadataView activeDoc={activeDoc} />,
  panel: () => <MetadataOptions />,
};
