// A loaded source document to make documents from, held by an engine (in a
// worker in the program): the tools ask for one after another and end it when done.
import { handOver, type EngineCall } from './engineCalls';
import { engineWorker } from './engineWorker';
import type { PageCopyEngines } from './pageCopyEngines';
import type { PageRequest, PageSessionEngine } from './pageSession';

export interface PageSource {
  pageCount: number;
  /** A new document of the pages at `indices` (first page 0), in that order. */
  copy(indices: number[]): Promise<Uint8Array>;
  /** The document the engine's maker `make` gives for the pages at `indices`. */
  make(make: string, indices: number[]): Promise<Uint8Array>;
  /** Ends the engine's run; resolves when it has ended, rejects with its failure. */
  close(): Promise<void>;
}

export type OpenPageSource = (bytes: Uint8Array) => Promise<PageSource>;

/**
 * How many files may be on their way to disk at once: the host writes each on
 * one of its few threads and waits for the disk to hold it, so one at a time
 * leaves the engine waiting on the disk for every file.
 */
export const WRITES_AT_ONCE = 3;

/**
 * Writes a new document of each chunk's pages (first page 0) to the path at
 * its place, calling `written` after each, in order: every next document is
 * made in the engine while the ones before are written. After a failure the
 * writes already begun are let finish before it is thrown.
 */
export async function writeCopies(
  source: PageSource,
  chunks: readonly number[][],
  paths: readonly string[],
  write: (path: string, bytes: Uint8Array) => Promise<void>,
  written: (path: string) => void,
): Promise<void> {
  if (chunks.length === 0) return;
  const writing: Array<{ path: string; done: Promise<void> }> = [];
  // Known as soon as it happens: no write begins after a failed one.
  let failed = false;
  const settleFirst = async () => {
    const { path, done } = writing.shift()!;
    await done;
    written(path);
  };
  let made = source.copy(chunks[0]);
  try {
    for (const i of chunks.keys()) {
      const bytes = await made;
      if (failed) break;
      if (i + 1 < chunks.length) made = source.copy(chunks[i + 1]);
      // A failed write leaves that copy unread: its own failure is no news.
      made.catch(() => {});
      const done = write(paths[i], bytes);
      done.catch(() => (failed = true));
      writing.push({ path: paths[i], done });
      if (writing.length >= WRITES_AT_ONCE) await settleFirst();
    }
    while (writing.length > 0) await settleFirst();
  } catch (error) {
    await Promise.allSettled(writing.map(({ done }) => done));
    throw error;
  }
}

interface Pending<T> {
  resolve(value: T): void;
  reject(error: unknown): void;
}

/** Loads `bytes` (handed over, no longer usable here) in the engine reached through `call`. */
export function openPageSource(call: EngineCall<{ pageSession: PageSessionEngine }>, bytes: Uint8Array): Promise<PageSource> {
  return new Promise((resolveOpen, rejectOpen) => {
    let copying: Pending<Uint8Array> | null = null;
    let answerEngine: ((request: PageRequest | null) => void) | null = null;
    let failure: { error: unknown } | null = null;
    let opened = false;
    let closed = false;
    const run = call(
      'pageSession',
      { source: bytes },
      {
        next: (made, pageCount) =>
          new Promise<PageRequest | null>((answer) => {
            // Closed while a document was being made: that one is delivered, and the run ends.
            answerEngine = closed ? null : answer;
            if (closed) answer(null);
            if (made) {
              const waiting = copying;
              copying = null;
              waiting?.resolve(made);
            } else if (!opened) {
              opened = true;
              resolveOpen(source(pageCount));
            }
          }),
      },
      handOver(bytes),
    );
    const ended = run.then(
      () => undefined,
      (error) => {
        failure = { error };
        copying?.reject(error);
        if (!opened) rejectOpen(error);
        throw error;
      },
    );
    // The run's failure reaches whoever waits on it; unobserved here it is no fault.
    ended.catch(() => {});
    const make = (kind: string, indices: number[]) =>
      new Promise<Uint8Array>((resolve, reject) => {
        if (failure) return reject(failure.error);
        if (closed) return reject(new Error('The source is closed'));
        if (copying || !answerEngine) return reject(new Error('One document at a time'));
        copying = { resolve, reject };
        const answer = answerEngine;
        answerEngine = null;
        answer({ make: kind, indices });
      });
    const source = (pageCount: number): PageSource => ({
      pageCount,
      make,
      copy: (indices) => make('copy', indices),
      close: () => {
        closed = true;
        const answer = answerEngine;
        answerEngine = null;
        answer?.(null);
        return ended;
      },
    });
  });
}

const pageCopyWorker = engineWorker<PageCopyEngines>('pageCopy');

/** The program's way: the source loaded in a worker of its own. */
export const openPageSourceInWorker: OpenPageSource = (bytes) => openPageSource(pageCopyWorker, bytes);

export const preparePageSourceWorker = pageCopyWorker.prepare;
