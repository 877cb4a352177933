// The size of every page of a document at zoom 1, read in the background:
// page 1 at once, the others in their turn behind the pages being drawn.
// A page not read yet is taken to be as large as page 1.
import { useEffect, useState } from 'react';
import type { PDFDocumentProxy } from '../shared/pageRender';
import { getPageInTurn } from './pageQueue';

export interface PageSize {
  width: number;
  height: number;
}

/** How often the sizes read meanwhile reach the layout. */
const PUBLISH_MS = 150;

/** `null` per page until read; an empty list while page 1 is not known. */
export function usePageSizes(pdfDoc: PDFDocumentProxy | null): readonly (PageSize | null)[] {
  const [sizes, setSizes] = useState<readonly (PageSize | null)[]>([]);

  useEffect(() => {
    setSizes([]);
    if (!pdfDoc) return;
    let current = true;
    const read: (PageSize | null)[] = new Array(pdfDoc.numPages).fill(null);
    let timer: ReturnType<typeof setTimeout> | null = null;
    const publish = () => {
      timer = null;
      if (current) setSizes(read.slice());
    };
    const record = (index: number, page: Awaited<ReturnType<PDFDocumentProxy['getPage']>>) => {
      const { width, height } = page.getViewport({ scale: 1 });
      read[index] = { width, height };
      timer ??= setTimeout(publish, PUBLISH_MS);
    };
    const failed = (n: number) => (error: unknown) => current && console.error(`Failed to load page ${n}:`, error);
    pdfDoc
      .getPage(1)
      .then((page) => {
        if (!current) return;
        record(0, page);
        publish();
        for (let n = 2; n <= pdfDoc.numPages; n++) {
          getPageInTurn(pdfDoc, n, () => current).then((p) => current && record(n - 1, p), failed(n));
        }
      }, failed(1));
    return () => {
      current = false;
      if (timer) clearTimeout(timer);
    };
  }, [pdfDoc]);

  return sizes;
}
