import { PDFDocument } from 'pdf-lib';
import { describe, expect, it, vi } from 'vitest';
import { overChannel } from '../testing/engines';
import { pageCopyEngines } from './pageCopyEngines';
import { openPageSource, WRITES_AT_ONCE, writeCopies, type PageSource } from './pageSource';
import { pageSession, type PageRequest } from './pageSession';

async function pdfOfWidths(widths: number[]) {
  const doc = await PDFDocument.create();
  for (const width of widths) doc.addPage([width, 100]);
  return doc.save();
}
const widthsOf = async (bytes: Uint8Array) => (await PDFDocument.load(bytes)).getPages().map((page) => page.getWidth());

describe('openPageSource', () => {
  it('loads once and makes one copy after another, each of the pages asked for', async () => {
    const source = await openPageSource(overChannel(pageCopyEngines), await pdfOfWidths([100, 200, 300]));
    expect(source.pageCount).toBe(3);
    expect(await widthsOf(await source.copy([2, 0]))).toEqual([300, 100]);
    expect(await widthsOf(await source.copy([1]))).toEqual([200]);
    await source.close();
  });

  it('may ask for the next copy before the last is taken; closing meanwhile delivers it and ends the run', async () => {
    const source = await openPageSource(overChannel(pageCopyEngines), await pdfOfWidths([100, 200]));
    const first = await source.copy([0]);
    const second = source.copy([1]);
    const ended = source.close();
    expect(await widthsOf(await second)).toEqual([200]);
    await expect(ended).resolves.toBeUndefined();
    expect(await widthsOf(first)).toEqual([100]);
    await expect(source.copy([0])).rejects.toThrow('The source is closed');
  });

  it('takes many copies asked at once, each delivered in order; closing drops those the engine never had', async () => {
    const source = await openPageSource(overChannel(pageCopyEngines), await pdfOfWidths([100, 200, 300]));
    const copies = [[2], [0, 1], [1]].map((indices) => source.copy(indices));
    expect(await Promise.all(copies.map(async (copy) => widthsOf(await copy)))).toEqual([[300], [100, 200], [200]]);
    const kept = source.copy([0]);
    const dropped = [source.copy([1]), source.copy([2])].map((copy) => expect(copy).rejects.toThrow('The source is closed'));
    const ended = source.close();
    expect(await widthsOf(await kept)).toEqual([100]);
    await Promise.all(dropped);
    await expect(ended).resolves.toBeUndefined();
  });

  it('rejects the opening for a source the library refuses, and a copy the engine fails', async () => {
    await expect(openPageSource(overChannel(pageCopyEngines), new TextEncoder().encode('not a PDF'))).rejects.toThrow(/PDF/);
    const source = await openPageSource(overChannel(pageCopyEngines), await pdfOfWidths([100]));
    await expect(source.copy([5])).rejects.toThrow();
    await expect(source.close()).rejects.toThrow();
  });
});

describe('pageSession', () => {
  it('makes every request it holds without waiting for the answers to the documents it handed back', async () => {
    const engine = pageSession({ copy: async (_doc, indices) => Uint8Array.from(indices) });
    const handedBack: number[][] = [];
    const held: Array<(requests: PageRequest[] | null) => void> = [];
    const next = (made: Uint8Array | null) => {
      if (!made) return Promise.resolve([{ make: 'copy', indices: [2] }, { make: 'copy', indices: [0, 1] }]);
      handedBack.push([...made]);
      return new Promise<PageRequest[] | null>((answer) => held.push(answer));
    };
    const run = engine({ source: await pdfOfWidths([100, 200, 300]) }, { next });
    // Both made while the answer to the first is still held.
    await vi.waitFor(() => expect(handedBack).toEqual([[2], [0, 1]]));
    held[0]([{ make: 'copy', indices: [1] }]);
    await vi.waitFor(() => expect(handedBack).toEqual([[2], [0, 1], [1]]));
    held[1]([]);
    held[2](null);
    await expect(run).resolves.toBeUndefined();
  });
});

/** A source whose copies are the chunk's indices as bytes, made at once. */
const fakeSource = (): PageSource => ({
  pageCount: 100,
  copy: async (indices) => Uint8Array.from(indices),
  make: () => Promise.reject(new Error('not used')),
  close: async () => {},
});

/** Writes that end when the test says, in any order; records what was on its way at once. */
function heldWrites() {
  const pending = new Map<string, { bytes: number[]; finish(error?: Error): void }>();
  const log = { mostAtOnce: 0, begun: [] as string[] };
  const write = (path: string, bytes: Uint8Array) =>
    new Promise<void>((resolve, reject) => {
      log.begun.push(path);
      pending.set(path, { bytes: [...bytes], finish: (error) => (error ? reject(error) : resolve()) });
      log.mostAtOnce = Math.max(log.mostAtOnce, pending.size);
    });
  const finish = (path: string, error?: Error) => {
    const entry = pending.get(path)!;
    pending.delete(path);
    entry.finish(error);
  };
  return { pending, log, write, finish };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('writeCopies', () => {
  const chunks = [[0], [1, 2], [3], [4], [5], [6], [7], [8], [9, 10], [11]];
  const paths = chunks.map((_, i) => `/out/${i}.pdf`);

  it('keeps a few writes on their way at once, each file its own chunk, and reports them in order however they end', async () => {
    const writes = heldWrites();
    const reported: string[] = [];
    const run = writeCopies(fakeSource(), chunks, paths, writes.write, (path) => reported.push(path));
    const seen = new Map<string, number[]>();
    while (seen.size < paths.length) {
      await settle();
      // The newest first: later writes end before earlier ones.
      const newest = [...writes.pending.keys()].at(-1);
      if (newest === undefined) continue;
      seen.set(newest, writes.pending.get(newest)!.bytes);
      writes.finish(newest);
    }
    await run;
    expect(writes.log.mostAtOnce).toBe(WRITES_AT_ONCE);
    expect(reported).toEqual(paths);
    expect(paths.map((path) => seen.get(path))).toEqual(chunks);
  });

  it('after a failed write, lets the writes begun finish, starts no more, and throws that failure', async () => {
    const writes = heldWrites();
    const reported: string[] = [];
    const run = writeCopies(fakeSource(), chunks, paths, writes.write, (path) => reported.push(path));
    let outcome: unknown = 'running';
    run.then(() => (outcome = 'done'), (error) => (outcome = error));
    while (writes.pending.size < WRITES_AT_ONCE) await settle();
    writes.finish(paths[0], new Error('disk full'));
    await settle();
    // The others still on their way hold the failure back.
    expect(outcome).toBe('running');
    for (const path of [...writes.pending.keys()]) writes.finish(path);
    await settle();
    expect((outcome as Error).message).toBe('disk full');
    expect(writes.log.begun).toEqual(paths.slice(0, WRITES_AT_ONCE));
    expect(reported).toEqual([]);
  });
});
