// Dialogs of other parts of the interface that the root view mounts by flag.
// Each stays empty until its component exists.
import type { ComponentType } from 'react';
import type { DocumentRecord } from '../platform/host';
import { ExportDialog as ExportDialogView } from '../advanced/export';

export const ExportDialog: ComponentType<{ onClose: () => void; activeDoc: DocumentRecord | null }> | null = ExportDialogView;
export { HelpDialog } from './help/HelpDialog';
export { ExitDialog } from './help/ExitDialog';
