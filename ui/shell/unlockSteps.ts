// The unlock checks' real steps: the file read through the host, opened with PDF.js.
import { readDocument } from '../shared/documents';
import { openPdf, rememberPassword } from '../shared/pdfjs';
import type { UnlockSteps } from './unlock';

export const unlockSteps: UnlockSteps = { read: readDocument, open: (bytes, password) => openPdf(bytes, { password }) };

export { rememberPassword };
