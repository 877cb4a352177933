// Page images written as files, drawn where the engine runs (in the program, a
// worker): the pages asked for of one document, each image handed back to be
// written before the next one is taken. "Rendering", the export's image
// formats and batch "Render" all draw this way.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { pageImages, type DrawingSurfaces, type PageImage, type PageImageOptions } from './pageImage';

/** Where the pages are opened and drawn. */
export interface PageDrawing<C = unknown> {
  /** Opens `bytes`, with the password of an unlocked document when there is one. */
  open(bytes: Uint8Array, password?: string): Promise<PDFDocumentProxy>;
  surfaces: DrawingSurfaces<C>;
}

export interface PageFilesInput {
  source: Uint8Array;
  /** The pages to draw (from 1), in the order asked; every page when left out. */
  pageNumbers?: number[];
  options: PageImageOptions;
  /** Given to the library alone. */
  password?: string;
}

export interface PageFileHooks {
  /** The document is open; nothing is drawn before this answers. */
  opened(pageCount: number): Promise<void>;
  /** A page's drawing begins. */
  drawing(pageNumber: number, pageCount: number): Promise<void>;
  /** A page's image (its `scale` below the one asked for when the page was too large), or null when it got no drawing surface. */
  page(pageNumber: number, image: PageImage | null): Promise<void>;
}

/**
 * The engine drawing on `drawing`. An encoder that gives no image fails the
 * call, and so does a hook that fails. Answers the document's page count.
 */
export const pageFiles =
  <C>(drawing: PageDrawing<C>) =>
  async ({ source, pageNumbers, options, password }: PageFilesInput, hooks: PageFileHooks): Promise<number> => {
    const doc = await drawing.open(source, password);
    try {
      const count = doc.numPages;
      await hooks.opened(count);
      const pages = pageNumbers ?? Array.from({ length: count }, (_, i) => i + 1);
      const started = (page: number) => void hooks.drawing(page, count);
      for await (const { pageNumber, image } of pageImages(doc, pages, options, drawing.surfaces, started)) {
        await hooks.page(pageNumber, image);
      }
      return count;
    } finally {
      await doc.loadingTask.destroy();
    }
  };
