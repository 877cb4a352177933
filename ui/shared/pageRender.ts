// Drawing one PDF page into a canvas, shared by every view that shows pages.
import type { PageViewport, PDFPageProxy, RenderTask } from 'pdfjs-dist';
import { afterPendingEvents } from './pendingEvents';

export type { PDFDocumentProxy, PDFPageProxy, PageViewport, RenderTask } from 'pdfjs-dist';

/** The canvas's backing size for `viewport` drawn `pixelRatio` times finer: whole pixels. */
export const backingSize = (viewport: { width: number; height: number }, pixelRatio = 1) => ({
  width: Math.floor(viewport.width * pixelRatio),
  height: Math.floor(viewport.height * pixelRatio),
});

/**
 * Renders `page` into `canvas` at `viewport`. With a pixel ratio other than 1
 * the backing store is that much finer than the layout size, so the picture
 * stays sharp on dense screens.
 */
export function renderPageInto(canvas: HTMLCanvasElement, page: PDFPageProxy, viewport: PageViewport, pixelRatio = 1): RenderTask {
  const { width, height } = backingSize(viewport, pixelRatio);
  canvas.width = width;
  canvas.height = height;
  const canvasContext = canvas.getContext('2d')!;
  const transform = pixelRatio !== 1 ? [pixelRatio, 0, 0, pixelRatio, 0, 0] : undefined;
  const task = page.render({ canvas, canvasContext, viewport, transform });
  slicedByEvents(task);
  return task;
}

/**
 * PDF.js draws a page in slices of about 15 ms and waits for the next frame
 * before each one. On a busy machine frames come seldom, and a page of vector
 * figures then took seconds of waiting for a fraction of a second's drawing.
 * The slices follow the events waiting instead: input and frames still get
 * their turn between them.
 */
function slicedByEvents(task: RenderTask): void {
  const internal = (task as unknown as { _internalRenderTask?: { _useRequestAnimationFrame?: boolean } })._internalRenderTask;
  if (internal && typeof internal._useRequestAnimationFrame === 'boolean') internal._useRequestAnimationFrame = false;
  task.onContinue = afterPendingEvents;
}

/** A render stopped by cancel(): expected whenever inputs change, never reported. */
export const isRenderCancelled = (error: unknown) =>
  (error as { name?: string } | null)?.name === 'RenderingCancelledException';
