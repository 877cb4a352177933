// The unlock dialog's password check: the file opened with PDF.js is the proof.
import type { DocumentRecord } from '../platform/host';
import { readDocument } from '../shared/documents';
import { openPdf } from '../shared/pdfjs';

export const EMPTY_PASSWORD = 'Please enter a password.';
export const WRONG_PASSWORD = 'Incorrect password. Please try again.';
export const CHECK_FAILED = 'Error verifying password. The file might be corrupted.';

export interface UnlockSteps {
  read: (file: DocumentRecord) => Promise<Uint8Array>;
  open: (bytes: Uint8Array, password: string) => { promise: Promise<unknown>; destroy: () => Promise<void> };
}

const realSteps: UnlockSteps = { read: readDocument, open: openPdf };

const isPasswordException = (error: unknown) =>
  typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'PasswordException';

/**
 * Checks `password` (passed exactly as typed) against the file on disk.
 * Resolves with null when it opens the file, otherwise with the message to show.
 */
export async function checkPassword(file: DocumentRecord, password: string, steps: UnlockSteps = realSteps): Promise<string | null> {
  try {
    const bytes = await steps.read(file);
    const task = steps.open(bytes, password);
    try {
      await task.promise;
    } finally {
      // The opened document is only the proof; let the worker drop it.
      void task.destroy().catch(() => undefined);
    }
    return null;
  } catch (error) {
    if (isPasswordException(error)) return WRONG_PASSWORD;
    console.error('Password check failed:', error);
    return CHECK_FAILED;
  }
}
