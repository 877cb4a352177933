// The "Redact" tool as the sidebar, the workspace and the options column show it.
import { EyeOff } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { RedactOptions } from './RedactOptions';
import { RedactView } from './RedactView';

export const redactTool: ToolDefinition = {
  id: 'Redact',
  group: 'Security',
  icon: EyeOff,
  worksOnDocument: true,
  view: ({ activeDoc }) => <RedactView activeDoc={activeDoc} />,
  panel: () => <RedactOptions />,
};
