// The Split tool's work apart from its screens: the settings record, the
// chunks each method makes, the output names, and one run from the folder
// dialog to the written files. Host calls come in as `SplitRunSteps`.
import type { DocumentRecord } from '../../platform/host';
import { failureText, failureNotice } from '../../shared/errors';
import { appendToFolder } from '../../shared/folders';
import { outputClash } from '../../shared/outputPaths';
import { appLogger } from '../../shared/logger';
import { suggestName } from '../../shared/names';
import { writeCopies, type OpenPageSource } from '../../shared/pageSource';
import type { HostSteps, SourceChecks } from '../../shared/savedCopy';
import { changedSinceShownMessage, readShownSource, type FileVersion } from '../../shared/sourceVersion';
import { parsePageRanges } from './pageRanges';

export type SplitMode = 'range' | 'extract_all' | 'every_n';

export interface SplitConfig {
  mode: SplitMode;
  rangeInput: string;
  everyN: number;
  filenamePattern: string;
}

declare module '../../shared/events' {
  interface BusEvents {
    'start-split': SplitConfig;
  }
}

export const initialSplitConfig = (): SplitConfig => ({
  mode: 'range',
  rangeInput: '',
  everyN: 2,
  filenamePattern: '[basename]_part_[n]',
});

/** The number field's text as N, read as an integer: an empty, zero or unreadable entry is 1. */
export const everyNFromText = (text: string) => parseInt(text, 10) || 1;

export const FOLDER_TITLE = 'Select output folder for split files';
export const NOTHING_CHOSEN_MESSAGE = 'Please select pages or enter a range.';
export const NO_MATCH_MESSAGE = 'No pages matched your criteria.';
export const FAILURE_MESSAGE = 'Failed to split document. See console for details.';

/** A chunk: one output file's source page indices (first page 0), in writing order. */
export type Chunk = number[];

export type ChunkPlan = { chunks: Chunk[] } | { refusal: string };

/** What the method makes of a document of `pageCount` pages; `selection` holds page numbers from 1. */
export function planChunks(config: SplitConfig, pageCount: number, selection: readonly number[]): ChunkPlan {
  const indices = Array.from({ length: pageCount }, (_, i) => i);
  if (config.mode === 'extract_all') return { chunks: indices.map((i) => [i]) };
  if (config.mode === 'every_n') {
    // Anything that is not a whole number of at least 1 counts as 1: a step of 0 would never end.
    const n = Math.floor(config.everyN) >= 1 ? Math.floor(config.everyN) : 1;
    const chunks: Chunk[] = [];
    for (let first = 0; first < pageCount; first += n) chunks.push(indices.slice(first, first + n));
    return { chunks };
  }
  let pages: number[];
  if (config.rangeInput.trim() !== '') pages = parsePageRanges(config.rangeInput, pageCount);
  else if (selection.length > 0) pages = [...new Set(selection)].sort((a, b) => a - b);
  else return { refusal: NOTHING_CHOSEN_MESSAGE };
  return { chunks: [pages.map((page) => page - 1)] };
}

/** Replaces the first `placeholder` by `value`, inserted literally. */
function replaceFirst(text: string, placeholder: string, value: string): string {
  const at = text.indexOf(placeholder);
  return at < 0 ? text : text.slice(0, at) + value + text.slice(at + placeholder.length);
}

/** The file name of chunk `number` (from 1) under `pattern`, for the record named `name`. */
export function splitFileName(pattern: string, name: string, number: number, chunk: Chunk): string {
  const first = Math.min(...chunk) + 1;
  const last = Math.max(...chunk) + 1;
  let fileName = replaceFirst(pattern, '[basename]', suggestName(name, ''));
  fileName = replaceFirst(fileName, '[n]', String(number));
  fileName = replaceFirst(fileName, '[range]', chunk.length > 1 ? `${first}-${last}` : String(first));
  return fileName.toLowerCase().endsWith('.pdf') ? fileName : `${fileName}.pdf`;
}

export const leavesFolderMessage = (pattern: string) =>
  `The file name pattern "${pattern}" gives names that lead out of the chosen folder. Use a pattern without a leading "/" or "..", so every file lands in that folder; nothing was written.`;

export const missingSubfolderMessage = (pattern: string, subfolder: string) =>
  `The file name pattern "${pattern}" names the folder "${subfolder}", which does not exist in the chosen folder. Create it first, or use a pattern without "/"; nothing was written.`;

/** Why the names the pattern gave cannot be written in `folder`, or null when they can. */
export async function patternRefusal(pattern: string, names: readonly string[], folder: string, folderExists: (path: string) => Promise<boolean>) {
  if (names.some((name) => name.startsWith('/') || name.split('/').includes('..'))) return leavesFolderMessage(pattern);
  const subfolders = new Set(names.filter((name) => name.includes('/')).map((name) => name.slice(0, name.lastIndexOf('/'))));
  for (const subfolder of subfolders) {
    if (!(await folderExists(appendToFolder(folder, subfolder)))) return missingSubfolderMessage(pattern, subfolder);
  }
  return null;
}

export interface SplitRunSteps extends Pick<HostSteps, 'alert' | 'read' | 'write' | 'setBusy'>, SourceChecks {
  /** The folder dialog's answer as the host gives it. */
  pickFolder(): Promise<unknown>;
  folderExists(path: string): Promise<boolean>;
  /** Loads the source where the copies are made. */
  openPages: OpenPageSource;
}

export interface SplitSource {
  doc: DocumentRecord;
  /** The opened document's page count. */
  pageCount: number;
  selection: readonly number[];
  /** The file as it stood when its pages were opened. */
  shown: FileVersion;
}

export async function runSplit({ doc, pageCount, selection, shown }: SplitSource, config: SplitConfig, steps: SplitRunSteps): Promise<void> {
  steps.setBusy(true);
  try {
    let folder: unknown;
    try {
      folder = await steps.pickFolder();
    } catch (error) {
      console.error('Failed to open dialog', error);
      return;
    }
    if (typeof folder !== 'string') return;
    const plan = planChunks(config, pageCount, selection);
    if ('refusal' in plan) return steps.alert(plan.refusal);
    const { chunks } = plan;
    if (chunks.length === 0 || chunks[0].length === 0) return steps.alert(NO_MATCH_MESSAGE);
    const names = chunks.map((chunk, i) => splitFileName(config.filenamePattern, doc.name, i + 1, chunk));
    const paths = names.map((name) => appendToFolder(folder, name));
    try {
      const refusal = (await patternRefusal(config.filenamePattern, names, folder, steps.folderExists)) ?? (await outputClash(paths, [doc.full_path], steps.identify));
      if (refusal) return steps.alert(refusal);
      const read = await readShownSource(doc.full_path, doc.name, shown, () => steps.read(doc), steps.version);
      if ('refusal' in read) return steps.alert(read.refusal);
      const source = await steps.openPages(read.bytes);
      try {
        if (source.pageCount !== pageCount) return steps.alert(changedSinceShownMessage(doc.name));
        appLogger.info(`Starting split operation on ${doc.name} into ${chunks.length} chunks`);
        await writeCopies(source, chunks, paths, steps.write, (path) => appLogger.info(`Saved split file to: ${path}`));
      } finally {
        // Every copy was awaited or is dropped after a failure already on its way.
        await source.close().catch(() => {});
      }
      appLogger.info(`Successfully split document into ${chunks.length} files.`);
      steps.alert(`Successfully split into ${chunks.length} file(s) in ${folder}`);
    } catch (error) {
      console.error('Error during split:', error);
      appLogger.error(`Split operation failed: ${failureText(error)}`);
      steps.alert(failureNotice(error, FAILURE_MESSAGE));
    }
  } finally {
    steps.setBusy(false);
  }
}
