// The Compress tool's work, apart from its screens: the settings record, the
// size texts, the estimate, and one run from the save dialog to the written
// file. Host calls come in as `CompressRunSteps`, so the run is testable in Node.
import type { DocumentRecord } from '../../platform/host';
import { failureText } from '../../shared/errors';
import { suggestName } from '../../shared/names';
import type { SaveCopySteps } from '../../shared/savedCopy';
import type { CompressionPreset, CompressionResult, CompressPdfOptions } from './compressPdf';

export type CompressPreset = CompressionPreset;

export interface CompressConfig {
  preset: CompressPreset;
}

export type CompressStatus = 'idle' | 'processing' | 'done' | 'error';

declare module '../../shared/events' {
  interface BusEvents {
    'compress-config-change': CompressConfig;
    'start-compress-pdf': CompressConfig;
    'compress-progress': { status: CompressStatus };
  }
}

export const initialCompressConfig = (): CompressConfig => ({ preset: 'balanced' });

export interface RunStats {
  original: number;
  compressed: number;
  saved: number;
}

export interface RunState {
  status: CompressStatus;
  message: string;
  progress: number;
  stats?: RunStats;
}

export const IDLE_RUN: RunState = { status: 'idle', message: '', progress: 0 };

export const SAVE_TITLE = 'Save Compressed PDF';
export const OUTPUT_SUFFIX = '_compressed.pdf';
export const SUCCESS_MESSAGE = 'PDF Compressed successfully!';
export const FAILURE_MESSAGE = 'PDF Compression failed.';
/** Said instead of a saving when the engine could not make the file smaller. */
export const NOTHING_GAINED_TEXT = 'Nothing to gain: this preset cannot make the file smaller, so the copy keeps the original bytes.';

/** Middle of each preset's expected saving, in percent. */
export const ESTIMATED_SAVING: Record<CompressPreset, number> = { lossless: 10, balanced: 50, max: 75 };

const KIB = 1024;
const MIB = 1024 * 1024;
const GIB = 1024 * 1024 * 1024;

export function formatFileSize(bytes: number): string {
  if (bytes < KIB) return `${Math.floor(bytes)} B`;
  if (bytes < MIB) return `${(bytes / KIB).toFixed(1)} KB`;
  if (bytes < GIB) return `${(bytes / MIB).toFixed(2)} MB`;
  return `${(bytes / GIB).toFixed(2)} GB`;
}

/** The record's size text in bytes, when it is written in MB or KB; otherwise null. */
export function sizeTextBytes(sizeText: string): number | null {
  for (const [unit, factor] of [['MB', MIB], ['KB', KIB]] as const) {
    const match = new RegExp(`([\\d.]+)\\s*${unit}`, 'i').exec(sizeText);
    if (!match) continue;
    const number = Number.parseFloat(match[1]);
    return Number.isFinite(number) ? number * factor : null;
  }
  return null;
}

/** The size after compression the idle view expects, as shown after "~". */
export function estimateText(sizeText: string, preset: CompressPreset): string {
  const bytes = sizeTextBytes(sizeText);
  if (bytes === null) return 'Unknown';
  return formatFileSize(bytes * (1 - (ESTIMATED_SAVING[preset] ?? ESTIMATED_SAVING.balanced) / 100));
}

/** The badge over the arrow once a run is done; a file that grew shows its growth with "+". */
export const savedBadge = (saved: number) => (saved < 0 ? `+${(-saved).toFixed(1)}%` : `-${saved.toFixed(1)}%`);

export interface CompressRunSteps extends Omit<SaveCopySteps, 'setBusy'> {
  compress(source: Uint8Array, options: CompressPdfOptions): Promise<CompressionResult>;
  setRun(update: (run: RunState) => RunState): void;
  sendStatus(status: CompressStatus): void;
}

/** The run's failure text: an error's own message, or the host's own text for a host failure. */
const runFailureText = (error: unknown) => failureText(error) || 'Compression failed';

/** One run for `doc` with `preset`; every outcome is reported through `steps`. */
export async function runCompress(doc: DocumentRecord | null, preset: string | undefined, steps: CompressRunSteps): Promise<void> {
  if (!doc) return;
  const set = (run: RunState) => steps.setRun(() => run);
  try {
    set({ status: 'processing', message: 'Preparing save dialog...', progress: 0 });
    steps.sendStatus('processing');
    const path = await steps.askPath(suggestName(doc.name, OUTPUT_SUFFIX));
    if (path == null) {
      set(IDLE_RUN);
      steps.sendStatus('idle');
      return;
    }
    set({ status: 'processing', message: 'Analyzing file...', progress: 5 });
    steps.sendStatus('processing');
    const source = await steps.read(doc);
    const result = await steps.compress(source, {
      preset,
      onProgress: ({ message, progress }) =>
        set({ status: 'processing', message: message || 'Processing...', progress: Math.max(10, progress) }),
    });
    steps.setRun((run) => ({ ...run, message: 'Saving file...', progress: 95 }));
    // The engine's bytes are written as they are, so the sizes shown are the written file's.
    await steps.write(path, result.pdf);
    const { originalSize, compressedSize, percentageSaved } = result.stats;
    set({
      status: 'done',
      message: 'Compression successful!',
      progress: 100,
      stats: { original: originalSize, compressed: compressedSize, saved: percentageSaved },
    });
    steps.sendStatus('done');
    steps.notify('success', compressedSize < originalSize ? SUCCESS_MESSAGE : NOTHING_GAINED_TEXT);
  } catch (error) {
    console.error('Compress Error:', error);
    set({ status: 'error', message: runFailureText(error), progress: 0 });
    steps.sendStatus('error');
    steps.notify('error', FAILURE_MESSAGE);
  }
}
