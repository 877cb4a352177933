// Asking where a tool's output goes.
import { saveDialog, type PickerFilter } from '../platform/host';

export const PDF_DOCUMENT_FILTER: PickerFilter = { name: 'PDF Document', extensions: ['pdf'] };

/** The save dialog for a PDF the tool writes: the chosen path, or null when cancelled. */
export const askPdfSavePath = (title: string, defaultPath: string, filter: PickerFilter = PDF_DOCUMENT_FILTER) =>
  saveDialog({ title, defaultPath, filters: [filter] });
