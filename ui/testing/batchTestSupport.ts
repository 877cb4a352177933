// For this folder's tests: the run's steps on the real file system, and
// source files made by code. Rendering and compression keep to separate test
// files: in Node both PDF.js versions would share one in-thread worker.
import { expect } from 'vitest';
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { PDFDocument, rgb } from 'pdf-lib';
import type { DocumentRecord } from '../platform/host';
import { makeFileRecord } from '../shared/fileRecords';
import { nodeSurfaces, openInNode } from './pdfjsNode';
import { makePdf, nodeEnvironment, scratch, writeTemp } from './compressTestSupport';
import { initialBatchConfig, type BatchConfig } from '../advanced/batch/batchEngine';
import type { BatchRunSteps } from '../advanced/batch/batchTool';
import { overChannel } from './engines';
import { batchEnginesWith } from '../advanced/batch/engine';
import type { DrawingSurfaces } from '../shared/pageImage';

export { scratch, writeTemp, makePdf };

export const A4: [number, number] = [595, 842];
export const config = (changes: Partial<BatchConfig>): BatchConfig => ({ ...initialBatchConfig(), ...changes });
export const record = (path: string): DocumentRecord => makeFileRecord(path, statSync(path).size);

/** The batch engines as the worker serves them, pages drawn in Node on `surfaces`. */
export const engineDrawingOn = <C>(surfaces: DrawingSurfaces<C>) =>
  overChannel(batchEnginesWith({ open: openInNode, surfaces }, nodeEnvironment().env));

export { nodeSurfaces };

/** The run's steps on the real file system; `seen` is what the view and the user were shown. */
export function recordingSteps(folder: unknown, overrides: Partial<BatchRunSteps> = {}) {
  const seen: string[] = [];
  const done: number[] = [];
  const failures: Array<Record<string, string>> = [];
  const steps: BatchRunSteps = {
    askFolder: async (title) => (seen.push(`ask ${title}`), folder),
    read: async (path) => new Uint8Array(readFileSync(path)),
    write: async (path, bytes) => writeFileSync(path, bytes),
    exists: async (path) => existsSync(path),
    engine: engineDrawingOn(nodeSurfaces),
    alert: (message) => void seen.push(`alert ${message}`),
    info: (message) => void seen.push(`info ${message}`),
    error: (message) => void seen.push(`error ${message}`),
    setProcessing: (processing) => void seen.push(`processing ${processing}`),
    setCurrent: (index) => void seen.push(`current ${index}`),
    setMessage: () => {},
    setDone: (count) => void done.push(count),
    setFailures: (marks) => void failures.push({ ...marks }),
    ...overrides,
  };
  return { steps, seen, done, failures };
}

/** Pages that show only a blue square: PDF.js in Node has no standard font data to draw text with. */
async function squarePdf(sizes: Array<[number, number]>): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  for (const size of sizes) doc.addPage(size).drawRectangle({ x: 20, y: 20, width: 40, height: 40, color: rgb(0, 0, 1) });
  return doc.save();
}

/**
 * Report.PDF (A4 and 300 x 200), a damaged broken.pdf and notes (A4, no
 * ending), in a new folder; with `text` their pages carry a line of text.
 */
export async function makeSources({ text = true } = {}) {
  const sources = scratch();
  const pdf = (sizes: Array<[number, number]>, line: string) => (text ? makePdf(sizes, { text: line }) : squarePdf(sizes));
  const report = writeTemp(sources, 'Report.PDF', await pdf([A4, [300, 200]], 'Quarterly report'));
  const broken = writeTemp(sources, 'broken.pdf', new TextEncoder().encode('%PDF-1.7 but nothing more'));
  const notes = writeTemp(sources, 'notes', await pdf([A4], 'Plain notes'));
  return { sources, files: [report, broken, notes].map(record) };
}

export const outputs = (folder: string) => readdirSync(folder).sort();


/** What a run over `makeSources()`'s files shows, its damaged second file failing. */
export const threeFileRun = (action: string) => [
  'ask Select Output Folder',
  'processing true',
  'current 0',
  `info Batch ${action} successful for Report.PDF`,
  'current 1',
  expect.stringMatching(/^error Batch process failed for broken\.pdf: \S/),
  'current 2',
  `info Batch ${action} successful for notes`,
  'processing false',
  'current -1',
  'alert Batch process completed! 2 files succeeded, 1 failed.',
];
