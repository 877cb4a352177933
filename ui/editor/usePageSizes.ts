// The size of a document's pages at zoom 1, read as the viewer comes near
// them: page 1 at once, the others in their turn behind the pages being drawn.
// A page not read yet is taken to be as large as page 1. Only the pages asked
// for are read: every page PDF.js has read stays parsed in its worker for the
// document's life, and reading all 1,321 pages of the pgf manual held 170 MB
// more from the open on, besides keeping the worker busy while page 1 waited.
import { useCallback, useEffect, useRef, useState } from 'react';
import { renews } from '../shared/documentRenewal';
import type { PDFDocumentProxy } from '../shared/pageRender';
import { getPageInTurn } from './pageQueue';

export interface PageSize {
  width: number;
  height: number;
}

/** How often the sizes read meanwhile reach the layout. */
const PUBLISH_MS = 150;

interface Reading {
  doc: PDFDocumentProxy;
  read: (PageSize | null)[];
  asked: Uint8Array;
  current: boolean;
  timer: ReturnType<typeof setTimeout> | null;
}

/**
 * `null` per page until read, an empty list while page 1 is not known; and a
 * call that asks for the pages from index `first` to `end` - 1 to be read.
 */
export function usePageSizes(pdfDoc: PDFDocumentProxy | null): [readonly (PageSize | null)[], (first: number, end: number) => void] {
  const [sizes, setSizes] = useState<readonly (PageSize | null)[]>([]);
  const reading = useRef<Reading | null>(null);

  useEffect(() => {
    const before = reading.current;
    if (pdfDoc && before && renews(pdfDoc, before.doc)) {
      // The same file opened afresh: the sizes read stand, and those still unread are asked of the fresh document.
      const state: Reading = { doc: pdfDoc, read: before.read, asked: Uint8Array.from(before.read, (size) => (size ? 1 : 0)), current: true, timer: null };
      reading.current = state;
      setSizes(state.read.slice());
      return () => {
        state.current = false;
        if (state.timer) clearTimeout(state.timer);
      };
    }
    setSizes([]);
    reading.current = null;
    if (!pdfDoc) return;
    const state: Reading = { doc: pdfDoc, read: new Array(pdfDoc.numPages).fill(null), asked: new Uint8Array(pdfDoc.numPages), current: true, timer: null };
    state.asked[0] = 1;
    pdfDoc.getPage(1).then(
      (page) => {
        if (!state.current) return;
        const { width, height } = page.getViewport({ scale: 1 });
        state.read[0] = { width, height };
        // Pages are asked for from now on: the layout laid out with page 1's size asks again.
        reading.current = state;
        setSizes(state.read.slice());
      },
      (error) => state.current && console.error('Failed to load page 1:', error),
    );
    return () => {
      state.current = false;
      if (state.timer) clearTimeout(state.timer);
    };
  }, [pdfDoc]);

  const want = useCallback((first: number, end: number) => {
    const state = reading.current;
    if (!state) return;
    for (let index = Math.max(first, 0); index < Math.min(end, state.asked.length); index++) {
      if (state.asked[index]) continue;
      state.asked[index] = 1;
      getPageInTurn(state.doc, index + 1, () => state.current).then(
        (page) => {
          if (!state.current) return;
          const { width, height } = page.getViewport({ scale: 1 });
          state.read[index] = { width, height };
          state.timer ??= setTimeout(() => {
            state.timer = null;
            if (state.current) setSizes(state.read.slice());
          }, PUBLISH_MS);
        },
        (error) => state.current && console.error(`Failed to load page ${index + 1}:`, error),
      );
    }
  }, []);

  return [sizes, want];
}
