// Reading the pages of a long document in the background, a few at a time and
// only while no page in view is being drawn: a thousand getPage calls sent at
// once would queue every answer ahead of the first page's drawing. Pages in
// view ask PDF.js directly and skip the line. A read nobody wants any more
// (its view is gone) leaves the line unread: the viewer's reads of a long
// document's page sizes must not hold up the page grid shown after it. Pages
// drawn ahead of the scroll wait until no other page is being drawn.
import type { PDFDocumentProxy, PDFPageProxy } from '../shared/pageRender';

const IN_FLIGHT = 8;

/** The answer of a read dropped from the line because nobody wants it any more. */
export class DroppedRead extends Error {}

interface Waiting {
  pageNumber: number;
  wanted: () => boolean;
  resolve: (page: PDFPageProxy) => void;
  reject: (error: unknown) => void;
}

class PageQueue {
  private readonly waiting: Waiting[] = [];
  private running = 0;
  private drawing = 0;
  private idleWaiters: (() => void)[] = [];
  /** Pages drawn, and when the last work held for settled. */
  draws = 0;
  settledAt = performance.now();

  constructor(private readonly pdfDoc: PDFDocumentProxy) {}

  get(pageNumber: number, wanted: () => boolean): Promise<PDFPageProxy> {
    return new Promise((resolve, reject) => {
      this.waiting.push({ pageNumber, wanted, resolve, reject });
      this.pump();
    });
  }

  /** Holds the background reads until `work` settles; `draw` tells whether it counts as a page drawn. */
  hold(work: Promise<unknown>, draw: boolean): void {
    this.drawing++;
    if (draw) this.draws++;
    work
      .catch(() => undefined)
      .finally(() => {
        this.drawing--;
        this.settledAt = performance.now();
        this.pump();
        this.wakeIdle();
      });
  }

  /**
   * Settles once no drawing is held, looked at a task later: the pages of one
   * render start their draws in effects that run one after another.
   */
  idle(): Promise<void> {
    return new Promise((resolve) => {
      this.idleWaiters.push(resolve);
      this.wakeIdle();
    });
  }

  /** Whether any page is being drawn or read. */
  get busy(): boolean {
    return this.drawing > 0 || this.running > 0 || this.waiting.length > 0;
  }

  private wakeIdle(): void {
    if (this.drawing > 0 || this.idleWaiters.length === 0) return;
    setTimeout(() => {
      if (this.drawing > 0) return;
      const waiters = this.idleWaiters;
      this.idleWaiters = [];
      for (const resolve of waiters) resolve();
    }, 0);
  }

  private pump(): void {
    while (this.drawing === 0 && this.running < IN_FLIGHT && this.waiting.length > 0) {
      const next = this.waiting.shift()!;
      if (!next.wanted()) {
        next.reject(new DroppedRead(`page ${next.pageNumber} is no longer wanted`));
        continue;
      }
      this.running++;
      // A destroyed document's getPage throws at once: that fails this read, not the queue.
      Promise.resolve()
        .then(() => this.pdfDoc.getPage(next.pageNumber))
        .then(next.resolve, next.reject)
        .finally(() => {
          this.running--;
          this.pump();
        });
    }
  }
}

const queues = new WeakMap<PDFDocumentProxy, PageQueue>();

function queueOf(pdfDoc: PDFDocumentProxy): PageQueue {
  let queue = queues.get(pdfDoc);
  if (!queue) {
    queue = new PageQueue(pdfDoc);
    queues.set(pdfDoc, queue);
  }
  return queue;
}

/** The page, read in its turn behind the pages asked for before it, unless `wanted()` has turned false by then. */
export const getPageInTurn = (pdfDoc: PDFDocumentProxy, pageNumber: number, wanted: () => boolean) =>
  queueOf(pdfDoc).get(pageNumber, wanted);

/**
 * Background reads of the document, and pages drawn ahead, wait while `drawing` runs; a page
 * drawn before, read again (`draw` false), does not count as drawn.
 */
export const holdBackgroundReads = (pdfDoc: PDFDocumentProxy, drawing: Promise<unknown>, draw = true) => queueOf(pdfDoc).hold(drawing, draw);

/** Settles when no page of the document is being drawn. */
export const whenNoPageDraws = (pdfDoc: PDFDocumentProxy) => queueOf(pdfDoc).idle();

/** How many pages of the document have been drawn, whether any draw or read runs, and how long since the last draw ended. */
export function drawActivity(pdfDoc: PDFDocumentProxy): { draws: number; busy: boolean; quietMs: number } {
  const queue = queueOf(pdfDoc);
  return { draws: queue.draws, busy: queue.busy, quietMs: performance.now() - queue.settledAt };
}
