// One import, whether picked in the import dialog or named on the command
// line: the host describes the paths, records locked by an owner password
// only are opened at once, and the records join the list or the unlock
// queue. Each that joins the list is then opened once, so that a file that
// is no PDF the library can read is known (and logged) before a tool offers
// to start on it.
import { fileMetadata, launchFiles, type DocumentRecord } from '../platform/host';
import { openDocument } from '../shared/pdfjs';
import { forgetOpenState, markFailed } from '../shared/openStates';
import { addImportedRecords, type RecordSinks } from './records';
import { withoutNeedlessLocks } from './unlock';
import { unlockSteps } from './unlockSteps';

// One file at a time: the checks share the library's worker with the tools.
let checks: Promise<void> = Promise.resolve();

function checkOpens(records: DocumentRecord[]): void {
  for (const record of records) {
    checks = checks.then(async () => {
      const loading = openDocument(record);
      try {
        await loading.promise;
      } catch (error) {
        markFailed(record, error);
      } finally {
        // Only the outcome is kept.
        await loading.destroy().catch(() => undefined);
      }
    });
  }
}

/** `describe` asks a picker and then the host; null means there is nothing to import. */
export async function importRecords(describe: () => Promise<DocumentRecord[] | null>, sinks: RecordSinks): Promise<void> {
  try {
    const described = await describe();
    if (!described) return;
    const records = await withoutNeedlessLocks(described, unlockSteps);
    for (const record of records) forgetOpenState(record.full_path);
    addImportedRecords(records, sinks);
    checkOpens(records.filter((record) => !record.is_locked));
  } catch (error) {
    console.error('Import failed:', error);
  }
}

/** Imports the files the program was started with, as the import dialog would. */
export const importLaunchFiles = (sinks: RecordSinks) =>
  importRecords(async () => {
    const paths = await launchFiles();
    return paths.length > 0 ? fileMetadata(paths) : null;
  }, sinks);
