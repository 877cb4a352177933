// A page lets go of what PDF.js holds for it (its drawing instructions and
// pictures) a moment after the last view showing it has gone, not at once: a
// page shown again meanwhile (page 1 of the viewer in the page grid that
// follows it, a page scrolled back to) draws from what it kept instead of
// asking the worker to read it again, a second's work for a page of vector
// figures. The library itself keeps what a page still being drawn needs.
import type { PDFDocumentProxy } from './pageRender';

/** How long a page no view shows keeps what it holds. */
export const RELEASE_AFTER_MS = 1500;

interface Pages {
  shown: Map<number, number>;
  /** Pages no view shows, by when the last one let go. */
  letGo: Map<number, number>;
  timer: ReturnType<typeof setTimeout> | null;
}

export interface ReleaseClock {
  now: () => number;
  later: (run: () => void, ms: number) => ReturnType<typeof setTimeout>;
}

const realClock: ReleaseClock = { now: () => performance.now(), later: (run, ms) => setTimeout(run, ms) };

export function createPageRelease(clock: ReleaseClock = realClock, afterMs = RELEASE_AFTER_MS) {
  const documents = new WeakMap<PDFDocumentProxy, Pages>();

  const sweep = (doc: PDFDocumentProxy, pages: Pages) => {
    pages.timer = null;
    const now = clock.now();
    for (const [pageNumber, since] of pages.letGo) {
      if (now - since < afterMs) continue;
      pages.letGo.delete(pageNumber);
      // A destroyed document's getPage throws at once: it has nothing left to clean.
      void Promise.resolve()
        .then(() => doc.getPage(pageNumber))
        .then((page) => page.cleanup(), () => undefined);
    }
    if (pages.letGo.size > 0) pages.timer = clock.later(() => sweep(doc, pages), afterMs);
  };

  /** Marks `pageNumber` of `doc` as shown; the answer ends that showing (a second call does nothing). */
  return function showPage(doc: PDFDocumentProxy, pageNumber: number): () => void {
    let pages = documents.get(doc);
    if (!pages) {
      pages = { shown: new Map(), letGo: new Map(), timer: null };
      documents.set(doc, pages);
    }
    const held = pages;
    held.shown.set(pageNumber, (held.shown.get(pageNumber) ?? 0) + 1);
    held.letGo.delete(pageNumber);
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      const left = (held.shown.get(pageNumber) ?? 1) - 1;
      if (left > 0) return void held.shown.set(pageNumber, left);
      held.shown.delete(pageNumber);
      held.letGo.set(pageNumber, clock.now());
      held.timer ??= clock.later(() => sweep(doc, held), afterMs);
    };
  };
}

/** The pages of every document the interface shows. */
export const showPage = createPageRelease();
