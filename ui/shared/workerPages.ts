// Pages of a document drawn inside a Web Worker with the interface's PDF.js:
// the documents and drawing surfaces an engine running in a worker is given.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import type { DrawingSurfaces } from './pageImage';
import { inWorker, KEPT_FOR_MS } from './engineCalls';
import type { EngineTableName } from './engineTables';
import type { ImageEngines } from './imageEngines';
import { inWorkerOptions } from './pdfjsInWorker';
import { polyfillStreamIteration } from './streamIteration';

// Another engine worker, started from this one's own script: its address
// here is the worker's location (a worker cannot name its own bundle).
const imageWorker = inWorker<ImageEngines>(
  () => new Worker(self.location.href, { type: 'module' }),
  {},
  KEPT_FOR_MS,
  'image' satisfies EngineTableName,
);

/** Encodes a drawn canvas on this thread; its backing store goes as soon as the file is made. */
async function encodeHere(canvas: OffscreenCanvas, type: string, quality: number): Promise<Uint8Array> {
  const blob = await canvas.convertToBlob({ type, quality });
  canvas.width = 0;
  canvas.height = 0;
  return new Uint8Array(await blob.arrayBuffer());
}

/** A worker's drawing surfaces; encoded where they are drawn. */
export const offscreenSurfaces: DrawingSurfaces<OffscreenCanvas> = {
  // As the page's canvases: WebKit draws nothing beyond 16384 x 16384.
  maxPixels: 8192 * 16384,
  create(width, height) {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d') as unknown as CanvasRenderingContext2D | null;
    return context ? { canvas, context } : null;
  },
  async encode(canvas, type, quality) {
    if (typeof Worker !== 'undefined') {
      // Encoded in a worker of its own, so the next page is drawn meanwhile.
      // The pixels cross, not a picture of the canvas: WebKit's pictures
      // taken to another thread now and then held only the page's white.
      const { width, height } = canvas;
      const { data } = (canvas.getContext('2d') as OffscreenCanvasRenderingContext2D).getImageData(0, 0, width, height);
      canvas.width = 0;
      canvas.height = 0;
      const pixels = { data: data as Uint8ClampedArray<ArrayBuffer>, width, height };
      return imageWorker('encodeImage', { pixels, type, quality }, {}, [data.buffer]);
    }
    return encodeHere(canvas, type, quality);
  },
};

/** Opens `bytes` with PDF.js on this worker's thread; the bytes are handed to the library. */
export async function openInWorker(bytes: Uint8Array, password?: string): Promise<PDFDocumentProxy> {
  polyfillStreamIteration();
  const [pdfjs, options] = await Promise.all([import('pdfjs-dist'), inWorkerOptions(() => import('pdfjs-dist/build/pdf.worker.mjs'))]);
  return pdfjs.getDocument({ data: bytes, password, ...options }).promise;
}

/** Where an engine running in a worker opens and draws pages. */
export const workerDrawing = { open: openInWorker, surfaces: offscreenSurfaces };

/**
 * As workerDrawing, each picture encoded on the drawing's own thread: for an
 * engine that draws a page and waits for its file, with no next page to draw
 * meanwhile. Handing a 300 dpi page's pixels to a second worker and encoding
 * them there took four times as long as encoding them here.
 */
export const workerDrawingEncodedHere = { open: openInWorker, surfaces: { ...offscreenSurfaces, encode: encodeHere } };
