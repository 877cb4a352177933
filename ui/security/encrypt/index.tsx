// The "Encrypt" tool as the sidebar, the workspace and the options column show it.
import { Lock } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { EncryptOptions } from './EncryptOptions';
import { EncryptView } from './EncryptView';

export const encryptTool: ToolDefinition = {
  id: 'Encrypt',
  group: 'Security',
  icon: Lock,
  worksOnDocument: true,
  view: ({ activeDoc }) => <EncryptView activeDoc={activeDoc} />,
  panel: () => <EncryptOptions />,
};
