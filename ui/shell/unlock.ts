// The unlock dialog's password check: the file opened with PDF.js is the proof.
// The library comes in as steps (unlockSteps.ts in the program), so this runs in Node.
import type { DocumentRecord } from '../platform/host';

export const EMPTY_PASSWORD = 'Please enter a password.';
export const WRONG_PASSWORD = 'Incorrect password. Please try again.';
export const CHECK_FAILED = 'Error verifying password. The file might be corrupted.';

export interface UnlockSteps {
  read: (file: DocumentRecord) => Promise<Uint8Array>;
  open: (bytes: Uint8Array, password: string) => { promise: Promise<unknown>; destroy: () => Promise<void> };
}

const isPasswordException = (error: unknown) =>
  typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'PasswordException';

async function opensWith(file: DocumentRecord, password: string, steps: UnlockSteps): Promise<void> {
  const bytes = await steps.read(file);
  const task = steps.open(bytes, password);
  try {
    await task.promise;
  } finally {
    // The opened document is only the proof; let the worker drop it.
    void task.destroy().catch(() => undefined);
  }
}

/**
 * Checks `password` (passed exactly as typed) against the file on disk.
 * Resolves with null when it opens the file, otherwise with the message to show.
 * An accepted password is kept for the document's readers.
 */
export async function checkPassword(
  file: DocumentRecord,
  password: string,
  steps: UnlockSteps,
  keep: (fullPath: string, password: string) => void,
): Promise<string | null> {
  try {
    await opensWith(file, password, steps);
    keep(file.full_path, password);
    return null;
  } catch (error) {
    if (isPasswordException(error)) return WRONG_PASSWORD;
    console.error('Password check failed:', error);
    return CHECK_FAILED;
  }
}

/**
 * Records marked locked whose file opens with the empty user password (an
 * owner password only) need no question: they come back marked open. The
 * others, and any that cannot be read, stay as they were.
 */
export async function withoutNeedlessLocks(records: DocumentRecord[], steps: UnlockSteps): Promise<DocumentRecord[]> {
  return Promise.all(
    records.map(async (record) => {
      if (!record.is_locked) return record;
      try {
        await opensWith(record, '', steps);
        return { ...record, is_locked: false };
      } catch {
        return record;
      }
    }),
  );
}
