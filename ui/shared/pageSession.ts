// One source document held by an engine while the tools ask for one new
// document after another made from its pages ("Split", "Extract Pages").
import type { PDFDocument } from 'pdf-lib';
import { loadSourcePdf } from './pageCopy';

/** Which maker to use, on which pages (first page 0). */
export interface PageRequest {
  make: string;
  indices: number[];
}

export interface PageSessionHooks {
  /**
   * Called once the source is loaded (with no bytes), then with each document
   * made, in the order asked; answers the requests asked for since the last
   * answer (none when the engine still has some to make), or null to end once
   * every request is made.
   */
  next(made: Uint8Array | null, pageCount: number): Promise<PageRequest[] | null>;
}

export type PageMaker = (source: PDFDocument, indices: number[]) => Promise<Uint8Array>;

/**
 * The engine that loads the source once and answers requests with `makers`.
 * It goes on to the next request it holds without waiting for the answer to
 * the last document it handed back: the page's thread, busy with the window,
 * answers late.
 */
export const pageSession =
  (makers: Record<string, PageMaker>) =>
  async ({ source }: { source: Uint8Array }, { next }: PageSessionHooks): Promise<void> => {
    const doc = await loadSourcePdf(source);
    const pageCount = doc.getPageCount();
    const queue: PageRequest[] = [];
    let ended = false;
    const failure: { error?: unknown; failed: boolean } = { failed: false };
    let wake: (() => void) | null = null;
    // The answers, taken in the order they were asked for, each as soon as it and those before it are in.
    let answered: Promise<void> = Promise.resolve();
    const ask = (made: Uint8Array | null) => {
      const answer = next(made, pageCount);
      answered = Promise.all([answered, answer]).then(
        ([, requests]) => {
          if (requests === null) ended = true;
          else queue.push(...requests);
        },
        (error: unknown) => {
          if (!failure.failed) Object.assign(failure, { error, failed: true });
        },
      );
      void answered.then(() => wake?.());
    };
    ask(null);
    for (;;) {
      if (failure.failed) throw failure.error;
      const request = queue.shift();
      if (!request) {
        if (ended) return;
        await new Promise<void>((resolve) => (wake = resolve));
        wake = null;
        continue;
      }
      const maker = makers[request.make];
      if (!maker) throw new Error(`No page maker named ${request.make}`);
      ask(await maker(doc, request.indices));
    }
  };

export type PageSessionEngine = ReturnType<typeof pageSession>;
