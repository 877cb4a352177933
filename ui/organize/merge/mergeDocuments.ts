// The `start-merge` handler: reads the queue's files through the host, merges
// them, writes the result to the temporary folder and makes it the active
// document of "Edit PDF".
import { joinPath, readFile, tempFolder, writeFile, type DocumentRecord } from '../../platform/host';
import { makeFileRecord } from '../../shared/fileRecords';
import { appLogger } from '../../shared/logger';
import type { Setter, ToolId } from '../../shared/workspaceInputs';
import { type EngineCall } from '../../shared/engineCalls';
import { engineWorker } from '../../shared/engineWorker';
import type { MergeEngines } from './engine';
import { failureText } from '../../shared/errors';
import { oneAtATime } from '../../shared/runs';
import { DEFAULT_MERGE_CONFIG, MergeSourceError, type MergeConfig } from './mergeEngine';

declare module '../../shared/events' {
  interface BusEvents {
    'start-merge': MergeConfig | undefined;
  }
}

export const RESULT_NAME = 'Merged Document.pdf';
export const FAILURE_TEXT = 'Failed to merge PDFs. See console for details.';

export interface MergeInputs {
  activeTool: ToolId;
  mergeQueue: DocumentRecord[];
  setMergeQueue: Setter<DocumentRecord[]>;
  setActiveDoc: Setter<DocumentRecord | null>;
  setActiveTool: Setter<ToolId>;
  setIsMerging: (busy: boolean) => void;
}

/** The host steps of a merge; tests hand in their own. */
export interface MergeHost {
  readFile: (path: string) => Promise<Uint8Array>;
  tempFolder: () => Promise<string>;
  joinPath: (folder: string, name: string) => Promise<string>;
  writeFile: (path: string, bytes: Uint8Array) => Promise<void>;
  /** The host's message box; the page does not wait for it. */
  alert: (message: string) => void;
  now: () => number;
  /** Where the merge runs. */
  engine: EngineCall<MergeEngines>;
}

/** The merge's own failures, which keep their kind across the worker. */
export const MERGE_FAILURES = { MergeSourceError };

const mergeWorker = engineWorker<MergeEngines>('merge', MERGE_FAILURES);

/** Starts the merge's worker ahead of the request; see `usePreparedWorker`. */
export const prepareMergeWorker = mergeWorker.prepare;

const pageHost: MergeHost = {
  readFile,
  tempFolder,
  joinPath: (folder, name) => joinPath(folder, name),
  writeFile,
  alert: (message) => window.alert(message),
  now: () => Date.now(),
  engine: mergeWorker,
};

/** The message box of a failed merge: the file and the reason when a source failed. */
export const failureMessage = (error: unknown) =>
  error instanceof MergeSourceError ? `Failed to merge PDFs: ${error.message}` : FAILURE_TEXT;

// One merge at a time, for the whole page: the options panel's button stays
// active under the overlay, and a request made meanwhile is refused.
const mergeOnce = oneAtATime(runMerge, 'A merge is already running; this request is ignored.');

/** Whether the request was taken; false when it was ignored. */
export async function mergeDocuments(
  detail: MergeConfig | undefined,
  inputs: MergeInputs,
  host: MergeHost = pageHost,
): Promise<boolean> {
  if (inputs.activeTool !== 'Merge' || inputs.mergeQueue.length === 0) return false;
  return mergeOnce(detail, inputs, host);
}

async function runMerge(detail: MergeConfig | undefined, inputs: MergeInputs, host: MergeHost): Promise<void> {
  const { mergeQueue, setMergeQueue, setActiveDoc, setActiveTool, setIsMerging } = inputs;
  const config = detail ?? DEFAULT_MERGE_CONFIG;
  setIsMerging(true);
  try {
    const { addBookmarks, addBlankPages, normalizeSize } = config;
    const bytes = await host.engine(
      'mergePdfs',
      { names: mergeQueue.map((record) => record.name), config: { addBookmarks, addBlankPages, normalizeSize } },
      { read: (index) => host.readFile(mergeQueue[index].full_path) },
    );
    const folder = await host.tempFolder();
    const outputPath = await host.joinPath(folder, `merged_${host.now()}.pdf`);
    await host.writeFile(outputPath, bytes);
    const result = makeFileRecord(outputPath, bytes.length, { name: RESULT_NAME, now: host.now() });
    setMergeQueue(config.discardOriginals ? [result] : (queue) => [...queue, result]);
    setActiveDoc(result);
    setActiveTool('Edit PDF');
    appLogger.info(`Successfully merged ${mergeQueue.length} PDFs into: ${outputPath}`);
  } catch (error) {
    console.error('Error merging PDFs:', error);
    appLogger.error(`Failed to merge PDFs: ${failureText(error)}`);
    host.alert(failureMessage(error));
  } finally {
    setIsMerging(false);
  }
}
