// Batch "Render" where it runs (in the program, a worker): every page of one
// file drawn and encoded as PNG, each image handed back to be written before
// the next one is taken.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { pageImages, type DrawingSurfaces } from '../../shared/pageImage';

/** Where the pages are opened and drawn. */
export interface PageDrawing<C = unknown> {
  open(bytes: Uint8Array): Promise<PDFDocumentProxy>;
  surfaces: DrawingSurfaces<C>;
}

export interface PageFileHooks {
  /** A page's drawing begins. */
  drawing(pageNumber: number, pageCount: number): Promise<void>;
  /** A page's PNG, drawn at `scale` (below the one asked for when the page was too large). */
  page(pageNumber: number, png: Uint8Array, scale: number): Promise<void>;
}

/**
 * The engine drawing on `drawing`: the pages of `source` at `scale`, as PNG
 * files. An encoder that gives no image fails the call; a page that gets no
 * drawing surface is left out. Answers the page count.
 */
export const pageFiles =
  <C>(drawing: PageDrawing<C>) =>
  async ([source, scale]: [Uint8Array, number], hooks: PageFileHooks): Promise<number> => {
    const doc = await drawing.open(source);
    try {
      const count = doc.numPages;
      const pageNumbers = Array.from({ length: count }, (_, i) => i + 1);
      const started = (page: number) => void hooks.drawing(page, count);
      for await (const { pageNumber, image } of pageImages(doc, pageNumbers, { scale, type: 'image/png' }, drawing.surfaces, started)) {
        if (image) await hooks.page(pageNumber, image.bytes, image.scale);
      }
      return count;
    } finally {
      await doc.loadingTask.destroy();
    }
  };
