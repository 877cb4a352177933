import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { PDFDocument } from 'pdf-lib';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { compressPdf, type CompressPdfOptions } from './compressPdf';
import {
  estimateText,
  FAILURE_MESSAGE,
  formatFileSize,
  IDLE_RUN,
  NOTHING_GAINED_TEXT,
  runCompress,
  savedBadge,
  SUCCESS_MESSAGE,
  type CompressRunSteps,
  type RunState,
} from './compressTool';
import { makePdf, nodeEnvironment, scratch, tinyPdf, writeTemp } from '../../testing/compressTestSupport';

const record = (name: string, size = '2.0 MB'): DocumentRecord => ({
  name,
  size,
  date: '0',
  path: '/docs',
  full_path: `/docs/${name}`,
  is_locked: false,
});

describe('size texts', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1048575, '1024.0 KB'],
    [1048576, '1.00 MB'],
    [1073741824, '1.00 GB'],
  ])('%d bytes are %s', (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });

  it.each([
    ['2.0 MB', 'max', '512.0 KB'],
    ['2.0 MB', 'balanced', '1.00 MB'],
    ['2.0 MB', 'lossless', '1.80 MB'],
    ['2.0mb', 'balanced', '1.00 MB'],
    ['300 KB', 'balanced', '150.0 KB'],
    ['1.5   kb', 'max', '384 B'],
    ['850 B', 'balanced', 'Unknown'],
    ['1.2 GB', 'max', 'Unknown'],
    ['', 'max', 'Unknown'],
  ] as const)('a size of %j with %s is estimated at ~%s', (size, preset, estimate) => {
    expect(estimateText(size, preset)).toBe(estimate);
  });

  it.each([
    [42.04, '-42.0%'],
    [0, '-0.0%'],
    [-12.34, '+12.3%'],
  ])('a saving of %d%% shows as %s', (saved, badge) => {
    expect(savedBadge(saved)).toBe(badge);
  });
});

let source: Uint8Array;
beforeAll(async () => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  source = await makePdf([[200, 200], [200, 200]], { picture: true });
});

/** Fake host steps that record the run: the states it went through, events and files. */
function fakeSteps(overrides: Partial<CompressRunSteps> = {}) {
  const runs: RunState[] = [];
  let run: RunState = IDLE_RUN;
  const seen: string[] = [];
  const written: Array<{ path: string; bytes: Uint8Array }> = [];
  const steps: CompressRunSteps = {
    askPath: async (name) => (seen.push(`ask ${name}`), '/out/chosen.pdf'),
    read: async (doc) => (seen.push(`read ${doc.full_path}`), source),
    compress: (bytes: Uint8Array, options: CompressPdfOptions) => compressPdf(bytes, options, nodeEnvironment().env),
    write: async (path, bytes) => void (seen.push(`write ${path}`), written.push({ path, bytes })),
    setRun: (update) => void runs.push((run = update(run))),
    sendStatus: (status) => void seen.push(`status ${status}`),
    notify: (type, message) => void seen.push(`${type} ${message}`),
    ...overrides,
  };
  return { steps, runs, seen, written, last: () => run };
}

describe('a run', () => {
  it.each([
    ['Report.PDF', 'Report_compressed.pdf'],
    ['scan', 'scan_compressed.pdf'],
    ['a.pdf.pdf', 'a.pdf_compressed.pdf'],
  ])('suggests %s as %s', async (name, suggested) => {
    const { steps, seen } = fakeSteps({ askPath: async (n) => (seen.push(`ask ${n}`), null) });
    await runCompress(record(name), 'lossless', steps);
    expect(seen[1]).toBe(`ask ${suggested}`);
  });

  it('compresses and writes the engine bytes, whose size is shown; progress never under 10 while the engine reports', async () => {
    const { steps, runs, seen, written, last } = fakeSteps();
    await runCompress(record('Report.pdf'), 'balanced', steps);
    expect(seen).toEqual([
      'status processing',
      'ask Report_compressed.pdf',
      'status processing',
      'read /docs/Report.pdf',
      'write /out/chosen.pdf',
      'status done',
      `success ${SUCCESS_MESSAGE}`,
    ]);
    expect(runs.slice(0, 2)).toEqual([
      { status: 'processing', message: 'Preparing save dialog...', progress: 0 },
      { status: 'processing', message: 'Analyzing file...', progress: 5 },
    ]);
    const engine = runs.slice(2, -2);
    expect(engine.map((r) => r.progress)).toEqual([10, 10, 20, 40, 45, 68, 90, 90, 95, 100]);
    expect(engine[6].message).toBe('Compressing image 2/2...');
    expect(engine[0].message).toBe('Initializing compression...');
    expect(runs.at(-2)).toEqual({ status: 'processing', message: 'Saving file...', progress: 95 });
    const done = last();
    expect(done).toMatchObject({ status: 'done', message: 'Compression successful!', progress: 100 });
    expect(done.stats!.original).toBe(source.byteLength);
    expect(done.stats!.compressed).toBeLessThan(source.byteLength);
    expect(done.stats!.saved).toBeCloseTo((1 - done.stats!.compressed / source.byteLength) * 100, 10);

    expect(written[0].bytes.byteLength).toBe(done.stats!.compressed);
    const out = await PDFDocument.load(written[0].bytes);
    expect(out.getPageCount()).toBe(2);
  });

  it('writes the source bytes and says so when nothing can be gained', async () => {
    const tiny = tinyPdf();
    const { steps, seen, written, last } = fakeSteps({ read: async () => tiny });
    await runCompress(record('tiny.pdf'), 'lossless', steps);
    expect(written[0].bytes).toEqual(tiny);
    expect(last().stats).toEqual({ original: tiny.byteLength, compressed: tiny.byteLength, saved: 0 });
    expect(seen.at(-1)).toBe(`success ${NOTHING_GAINED_TEXT}`);
  });

  it('goes back to idle when the dialog is cancelled, reading and writing nothing', async () => {
    const { steps, seen, last } = fakeSteps({ askPath: async () => null });
    await runCompress(record('a.pdf'), 'max', steps);
    expect(seen).toEqual(['status processing', 'status idle']);
    expect(last()).toEqual(IDLE_RUN);
  });

  it('ignores a request with no active document', async () => {
    const { steps, seen, runs } = fakeSteps();
    await runCompress(null, 'max', steps);
    expect([seen, runs]).toEqual([[], []]);
  });

  it.each([
    ['an empty source', { read: async () => new Uint8Array(0) }, 'Empty PDF buffer'],
    ['a source the engine cannot parse', { read: async () => new TextEncoder().encode('not a pdf') }, 'Failed to compress PDF: the file is damaged or is not a PDF'],
    ['a host read failure (bare text)', { read: () => Promise.reject('No such file or directory (os error 2)') }, 'No such file or directory (os error 2)'],
    ['a host write failure (bare text)', { write: () => Promise.reject('Permission denied (os error 13)') }, 'Permission denied (os error 13)'],
  ])('ends in the error state on %s', async (_, overrides, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { steps, seen, written, last } = fakeSteps(overrides as Partial<CompressRunSteps>);
    await runCompress(record('a.pdf'), 'lossless', steps);
    expect(last()).toEqual({ status: 'error', message, progress: 0 });
    expect(seen.slice(-2)).toEqual(['status error', `error ${FAILURE_MESSAGE}`]);
    expect(written).toEqual([]);
    expect(console.error).toHaveBeenCalledWith('Compress Error:', expect.anything());
  });

  it('refuses an encrypted source, saying it is password-protected, and writes nothing', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const folder = scratch();
    const plain = writeTemp(folder, 'plain.pdf', source);
    execFileSync('qpdf', ['--object-streams=disable', '--encrypt', 'user', 'owner', '256', '--', plain, `${folder}/locked.pdf`]);
    const locked = new Uint8Array(readFileSync(`${folder}/locked.pdf`));
    const { steps, written, last } = fakeSteps({ read: async () => locked });
    await runCompress(record('locked.pdf'), 'lossless', steps);
    expect(last()).toMatchObject({ status: 'error', message: 'Failed to compress PDF: the document is password-protected' });
    expect(written).toEqual([]);
  });
});
