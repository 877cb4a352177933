// Dialogs of other parts of the interface that the root view mounts by flag.
// Each stays empty until its component exists.
import type { DocumentRecord } from '../platform/host';
import { createElement, type ComponentType } from 'react';
import { ExportDialog as ExportDialogView } from '../advanced/export';
import { hasShownEdits } from '../editor/model/editStore';

// The export copies the file as stored: it is told which documents have edits, to say they stay out.
export const ExportDialog: ComponentType<{ onClose: () => void; activeDoc: DocumentRecord | null }> | null = (props) =>
  createElement(ExportDialogView, { ...props, hasEdits: hasShownEdits });
export { HelpDialog } from './help/HelpDialog';
export { ExitDialog } from './help/ExitDialog';
