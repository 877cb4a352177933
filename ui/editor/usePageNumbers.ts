// "Apply Page Numbers" for the whole document at once: every page's size is
// read first (in page units, whether the page was ever shown or not), then one
// number goes on every page as one step. A long document shows how far the
// reading has come; a page whose size cannot be read is named in a notice.
import { useRef, useState } from 'react';
import { renews } from '../shared/documentRenewal';
import { sendEvent } from '../shared/events';
import type { PDFDocumentProxy } from '../shared/pageRender';
import { useBusEvent } from '../shared/useBusEvent';
import type { PageUpdater, PageUpdates } from './model/editStore';
import type { PageNumbersRequest } from './items/editorEvents';
import { newPageNumber } from './items/itemRules';

export interface PageNumbering {
  done: number;
  total: number;
}

export interface PageSizeReader {
  numPages: number;
  getPage(n: number): Promise<{ getViewport(options: { scale: number }): { width: number; height: number } }>;
}

/** Each page's size at zoom 1, in page order; a page that cannot be read gives null. */
export async function readPageSizes(doc: PageSizeReader, onProgress: (done: number) => void = () => {}) {
  const sizes: ({ width: number; height: number } | null)[] = [];
  for (let n = 1; n <= doc.numPages; n++) {
    try {
      const { width, height } = (await doc.getPage(n)).getViewport({ scale: 1 });
      sizes.push(width && height ? { width, height } : null);
    } catch (error) {
      console.error(`Failed to read the size of page ${n}:`, error);
      sizes.push(null);
    }
    onProgress(n);
  }
  return sizes;
}

/** The updates that put one number on every page with a size; the pages without one, by number. */
export function pageNumberUpdates(now: number, request: PageNumbersRequest, sizes: readonly ({ width: number; height: number } | null)[]) {
  const updates: [number, PageUpdater][] = [];
  const skipped: number[] = [];
  sizes.forEach((size, i) => {
    const pageNumber = i + 1;
    if (!size) return void skipped.push(pageNumber);
    const number = newPageNumber(now, pageNumber, sizes.length, request, size);
    updates.push([pageNumber, (page) => ({ ...page, userTexts: [...page.userTexts, number] })]);
  });
  return { updates, skipped };
}

export const skippedPagesText = (skipped: readonly number[]) =>
  `Page numbers were not added to ${skipped.length === 1 ? 'page' : 'pages'} ${skipped.join(', ')}: ${
    skipped.length === 1 ? 'its size' : 'their sizes'
  } could not be read.`;

/** Listens for "Apply Page Numbers" while a document is shown; gives the progress while sizes are read. */
export function usePageNumbers(pdfDoc: PDFDocumentProxy | null, updatePages: (updates: PageUpdates, commit: boolean) => void) {
  const [progress, setProgress] = useState<PageNumbering | null>(null);
  const shown = useRef(pdfDoc);
  shown.current = pdfDoc;

  useBusEvent('add-page-numbers', (request) => {
    const doc = pdfDoc;
    if (!doc) return;
    const now = Date.now();
    setProgress({ done: 0, total: doc.numPages });
    // The same file opened afresh meanwhile is the same document.
    const stillShown = () => shown.current === doc || renews(shown.current, doc);
    void readPageSizes(doc, (done) => stillShown() && setProgress({ done, total: doc.numPages })).then((sizes) => {
      if (!stillShown()) return;
      setProgress(null);
      const { updates, skipped } = pageNumberUpdates(now, request, sizes);
      updatePages(updates, true);
      if (skipped.length) sendEvent('app-notification', { type: 'error', message: skippedPagesText(skipped) });
    });
  });

  return progress;
}
