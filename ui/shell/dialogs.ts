// Dialogs of other parts of the interface that the root view mounts by flag.
// Each stays empty until its component exists.
import type { ComponentType } from 'react';
import type { DocumentRecord } from '../platform/host';

export const ExportDialog: ComponentType<{ onClose: () => void; activeDoc: DocumentRecord | null }> | null = null;
export const HelpDialog: ComponentType<{ onClose: () => void }> | null = null;
export const ExitDialog: ComponentType<{ onCancel: () => void }> | null = null;
