// Asking where a tool's output goes.
import { saveDialog, writeFile, type PickerFilter } from '../platform/host';
import { readDocument } from './documents';
import { notify } from './events';
import type { SaveCopySteps } from './savedCopy';

export const PDF_DOCUMENT_FILTER: PickerFilter = { name: 'PDF Document', extensions: ['pdf'] };

/** The save dialog for a PDF the tool writes: the chosen path, or null when cancelled. */
export const askPdfSavePath = (title: string, defaultPath: string, filter: PickerFilter = PDF_DOCUMENT_FILTER) =>
  saveDialog({ title, defaultPath, filters: [filter] });

/** The host's side of a saved-copy run: the save dialog titled `title`, the file service, the notice. */
export function hostCopySteps(title: string, setBusy: (busy: boolean) => void): SaveCopySteps {
  return {
    askPath: (name) => askPdfSavePath(title, name),
    read: readDocument,
    write: writeFile,
    notify,
    setBusy,
  };
}
