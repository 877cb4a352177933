// A drawn page lets go of what it holds when it leaves the screen for good: a
// canvas keeps its pixels until the garbage collector finds it, and PDF.js
// keeps the page's drawing instructions and pictures until told otherwise.
import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import type { PDFDocumentProxy } from './pageRender';

/** Empties the canvas when the component goes, and cleans its page up when it goes or shows another page. */
export function useReleasedOnUnmount(pdfDoc: PDFDocumentProxy, pageNumber: number, canvasRef: RefObject<HTMLCanvasElement | null>): void {
  // Refs are cleared before effects end: hold the canvas of the last render.
  const canvas = useRef<HTMLCanvasElement | null>(null);
  useLayoutEffect(() => {
    canvas.current = canvasRef.current;
  });
  useEffect(
    () => () => {
      const drawn = canvas.current;
      if (!drawn) return;
      drawn.width = 0;
      drawn.height = 0;
    },
    [],
  );
  // Waits for a render still running. A destroyed document has nothing left to
  // clean, and its getPage throws at once instead of failing its promise.
  useEffect(
    () => () =>
      void Promise.resolve()
        .then(() => pdfDoc.getPage(pageNumber))
        .then((page) => page.cleanup(), () => undefined),
    [pdfDoc, pageNumber],
  );
}
