// One run of a tool that writes a changed copy of the active document: ask where,
// read the source, make the copy, write it, report the outcome. Host calls come
// in as steps, so the run is testable in Node.
import type { DocumentRecord } from '../platform/host';
import { failureNotice } from './errors';
import type { AppNotification } from './events';
import { suggestName } from './names';
import type { FileIdentity } from './outputPaths';
import type { FileVersionOf } from './sourceVersion';

/** What the tools' runs ask of the host; each run's steps take the ones it uses. */
export interface HostSteps {
  /** The document's stored bytes. */
  read(doc: DocumentRecord): Promise<Uint8Array>;
  write(path: string, bytes: Uint8Array): Promise<void>;
  /** The host's message box; not waited for. */
  alert(message: string): void;
  notify(type: AppNotification['type'], message: string): void;
  setBusy(busy: boolean): void;
}

/** The checks that no output replaces a source and that the source is the one shown. */
export interface SourceChecks {
  /** What file a path names. */
  identify: FileIdentity;
  /** How the file at a path stands. */
  version: FileVersionOf;
}

export interface SaveCopySteps extends Pick<HostSteps, 'read' | 'write' | 'notify' | 'setBusy'> {
  askPath(suggestedName: string): Promise<string | null>;
}

export interface SaveCopyJob {
  /** Replaces the source name's final ".pdf" in the suggested name. */
  suffix: string;
  /** The copy's bytes, made from the source's. */
  make(source: Uint8Array): Promise<Uint8Array>;
  success: string;
  failure: string;
  /** What the console line of a failure begins with. */
  failureLine: string;
}

/**
 * Busy from the question to the end. A cancelled dialog ends the run silently;
 * any failure is one console line and one error notice (an encrypted source is
 * named as such), and nothing is written unless the copy was made whole.
 */
export async function saveDerivedCopy(doc: DocumentRecord, job: SaveCopyJob, steps: SaveCopySteps): Promise<void> {
  steps.setBusy(true);
  try {
    const path = await steps.askPath(suggestName(doc.name, job.suffix));
    if (path == null) return;
    const copy = await job.make(await steps.read(doc));
    await steps.write(path, copy);
    steps.notify('success', job.success);
  } catch (error) {
    console.error(job.failureLine, error);
    steps.notify('error', failureNotice(error, job.failure));
  } finally {
    steps.setBusy(false);
  }
}

/** The shared one-run guard; a refused start shows a notice. */
export { oneAtATime } from './runs';
