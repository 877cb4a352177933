// Drawing one PDF page into a canvas, shared by every view that shows pages.
import type { PageViewport, PDFPageProxy, RenderTask } from 'pdfjs-dist';
import { createFrameSlices } from './frameSlices';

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
  // A canvas read back often is drawn by the processor, as the library would ask for it: asked for
  // plainly, it is drawn through the graphics stack, which took twice as long on a software one
  // and kept its buffers.
  const canvasContext = canvas.getContext('2d', { willReadFrequently: true })!;
  const transform = pixelRatio !== 1 ? [pixelRatio, 0, 0, pixelRatio, 0, 0] : undefined;
  const task = page.render({ canvas, canvasContext, viewport, transform });
  shareFrames(task);
  return task;
}

let sliceInFrames: ((next: () => void) => void) | null = null;

/**
 * The task's slices run in the frames the pages share (./frameSlices) instead
 * of one a frame. Left as the library has it where it waits for no frames.
 */
function shareFrames(task: RenderTask): void {
  const internal = (task as unknown as { _internalRenderTask?: { _useRequestAnimationFrame?: boolean } })._internalRenderTask;
  if (internal?._useRequestAnimationFrame !== true) return;
  sliceInFrames ??= createFrameSlices({ now: () => performance.now(), requestFrame: (callback) => requestAnimationFrame(callback) });
  // Each slice then follows the one before at once; the frames' share decides when.
  internal._useRequestAnimationFrame = false;
  task.onContinue = sliceInFrames;
}

/** A render stopped by cancel(): expected whenever inputs change, never reported. */
export const isRenderCancelled = (error: unknown) =>
  (error as { name?: string } | null)?.name === 'RenderingCancelledException';
