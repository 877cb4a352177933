// Asking where a tool's output goes, and the host's side of the tools' runs.
import { openDialog, saveDialog, writeFile, type PickerFilter } from '../platform/host';
import { readDocument } from './documents';
import { notify } from './events';
import { hostFileIdentity } from './outputPaths';
import type { HostSteps, SaveCopySteps, SourceChecks } from './savedCopy';
import { hostFileVersion } from './sourceVersion';

export const PDF_DOCUMENT_FILTER: PickerFilter = { name: 'PDF Document', extensions: ['pdf'] };

/** The save dialog for a PDF the tool writes: the chosen path, or null when cancelled. */
export const askPdfSavePath = (title: string, defaultPath: string, filter: PickerFilter = PDF_DOCUMENT_FILTER) =>
  saveDialog({ title, defaultPath, filters: [filter] });

/** The folder dialog titled `title`, answered as the host gives it. */
export const askFolder = (title: string) => openDialog({ directory: true, multiple: false, title });

const NOT_SHOWN = () => {};

/** The host's side of a run: the file service, the message box, the notice, the source checks. */
export function hostSteps(setBusy: (busy: boolean) => void = NOT_SHOWN): HostSteps & SourceChecks {
  return {
    read: readDocument,
    write: writeFile,
    alert: (message) => window.alert(message),
    notify,
    setBusy,
    identify: hostFileIdentity,
    version: hostFileVersion,
  };
}

/** The host's side of a saved-copy run, its save dialog titled `title`. */
export function hostCopySteps(title: string, setBusy?: (busy: boolean) => void): ReturnType<typeof hostSteps> & SaveCopySteps {
  return { ...hostSteps(setBusy), askPath: (name) => askPdfSavePath(title, name) };
}
