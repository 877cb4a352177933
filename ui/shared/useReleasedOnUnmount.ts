// A drawn page lets go of what it holds when it leaves the screen for good: a
// canvas keeps its pixels until the garbage collector finds it, and PDF.js
// keeps the page's drawing instructions and pictures until told otherwise.
import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import type { PDFDocumentProxy } from './pageRender';
import { showPage } from './pageRelease';

/**
 * Empties the canvas when the component goes, and lets its page clean up
 * (./pageRelease) when it goes or shows another page.
 */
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
  useEffect(() => showPage(pdfDoc, pageNumber), [pdfDoc, pageNumber]);
}
