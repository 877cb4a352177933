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
 * one of its few threads and waits for the disk to hold it, and each answer
 * comes back through the busy window thread, so a few at a time left the
 * engine waiting on those round trips for every small file.
 */
export const WRITES_AT_ONCE = 8;

/**
 * How many documents are asked of the engine ahead of the one being waited
 * for: it makes them one after another while this thread draws the window
 * and sees to the writes.
 */
export const MADE_AHEAD = 8;

/**
 * Writes a new document of each chunk's pages (first page 0) to the path at
 * its place, calling `written` after each, in order: the next documents are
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
  const writing: Array<{ path: string; done: Promise<void> }> = [];
  // Known as soon as it happens: no write begins after a failed one.
  let failed = false;
  const settleFirst = async () => {
    const { path, done } = writing.shift()!;
    await done;
    written(path);
  };
  // The documents asked for and not yet taken, in chunk order.
  const ahead: Array<Promise<Uint8Array>> = [];
  let asked = 0;
  try {
    for (const i of chunks.keys()) {
      for (; asked < chunks.length && asked <= i + MADE_AHEAD; asked++) {
        const copy = source.copy(chunks[asked]);
        // A copy left unread after a failed write: its own failure is no news.
        copy.catch(() => {});
        ahead.push(copy);
      }
      const bytes = await ahead.shift()!;
      if (failed) break;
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
    // Asked for and not yet delivered, oldest first; the first `sent` are the engine's already.
    const asked: Array<{ request: PageRequest } & Pending<Uint8Array>> = [];
    let sent = 0;
    // The engine's call waiting for work when it has none left.
    let idle: ((requests: PageRequest[] | null) => void) | null = null;
    let failure: { error: unknown } | null = null;
    let opened = false;
    let closed = false;
    /** What the engine is given now: what it has not had yet, nothing while it still has work, or the end. */
    const answerFor = (answer: (requests: PageRequest[] | null) => void) => {
      if (sent < asked.length) {
        const requests = asked.slice(sent).map(({ request }) => request);
        sent = asked.length;
        answer(requests);
      } else if (sent > 0) answer([]);
      else if (closed) answer(null);
      else idle = answer;
    };
    const run = call(
      'pageSession',
      { source: bytes },
      {
        next: (made, pageCount) =>
          new Promise<PageRequest[] | null>((answer) => {
            if (made) {
              const delivered = asked.shift();
              sent--;
              delivered?.resolve(made);
            } else if (!opened) {
              opened = true;
              resolveOpen(source(pageCount));
            }
            answerFor(answer);
          }),
      },
      handOver(bytes),
    );
    const ended = run.then(
      () => undefined,
      (error) => {
        failure = { error };
        for (const pending of asked.splice(0)) pending.reject(error);
        if (!opened) rejectOpen(error);
        throw error;
      },
    );
    // The run's failure reaches whoever waits on it; unobserved here it is no fault.
    ended.catch(() => {});
    const wake = () => {
      const answer = idle;
      idle = null;
      if (answer) answerFor(answer);
    };
    const make = (kind: string, indices: number[]) =>
      new Promise<Uint8Array>((resolve, reject) => {
        if (failure) return reject(failure.error);
        if (closed) return reject(new Error('The source is closed'));
        asked.push({ request: { make: kind, indices }, resolve, reject });
        wake();
      });
    const source = (pageCount: number): PageSource => ({
      pageCount,
      make,
      copy: (indices) => make('copy', indices),
      close: () => {
        closed = true;
        // What the engine has already is delivered; what it never had is not made.
        for (const pending of asked.splice(sent)) pending.reject(new Error('The source is closed'));
        wake();
        return ended;
      },
    });
  });
}

const pageCopyWorker = engineWorker<PageCopyEngines>('pageCopy');

/** The program's way: the source loaded in a worker of its own. */
export const openPageSourceInWorker: OpenPageSource = (bytes) => openPageSource(pageCopyWorker, bytes);

export const preparePageSourceWorker = pageCopyWorker.prepare;
