// Sorting an import's records into the document list and the unlock queue.
import type { DocumentRecord } from '../platform/host';
import { appLogger } from '../shared/logger';
import type { Setter } from '../shared/workspaceInputs';

export interface RecordSinks {
  setImportedDocs: Setter<DocumentRecord[]>;
  setLockedQueue: Setter<DocumentRecord[]>;
}

/** Appends one answer's records, in its order: open ones to the list, locked ones to the queue. */
export function addImportedRecords(records: DocumentRecord[], { setImportedDocs, setLockedQueue }: RecordSinks): void {
  const open = records.filter((record) => !record.is_locked);
  const locked = records.filter((record) => record.is_locked);
  if (open.length > 0) {
    setImportedDocs((docs) => [...docs, ...open]);
    for (const record of open) appLogger.info(`Successfully imported file: ${record.name} (${record.size})`);
  }
  if (locked.length > 0) {
    setLockedQueue((queue) => [...queue, ...locked]);
    for (const record of locked) appLogger.warn(`Imported password-protected file: ${record.name}. Added to unlock queue.`);
  }
}

/** The picker's answer as a list of paths; empty when cancelled. */
export function pickedPaths(answer: string | string[] | null | undefined): string[] {
  if (typeof answer === 'string') return [answer];
  return Array.isArray(answer) ? answer : [];
}
