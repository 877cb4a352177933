// One source document held by an engine while the tools ask for one new
// document after another made from its pages ("Split", "Extract Pages").
import type { PDFDocument } from 'pdf-lib';
import { loadSourcePdf } from './pageCopy';

/** Which maker to use, on which pages (first page 0). */
export interface PageRequest {
  make: string;
  indices: number[];
}

export interface PageSessionHooks {
  /**
   * Called once the source is loaded (with no bytes), then with each document
   * made; answers the next request, or null to end.
   */
  next(made: Uint8Array | null, pageCount: number): Promise<PageRequest | null>;
}

export type PageMaker = (source: PDFDocument, indices: number[]) => Promise<Uint8Array>;

/** The engine that loads the source once and answers requests with `makers`. */
export const pageSession =
  (makers: Record<string, PageMaker>) =>
  async ({ source }: { source: Uint8Array }, { next }: PageSessionHooks): Promise<void> => {
    const doc = await loadSourcePdf(source);
    const pageCount = doc.getPageCount();
    let request = await next(null, pageCount);
    while (request) {
      const maker = makers[request.make];
      if (!maker) throw new Error(`No page maker named ${request.make}`);
      request = await next(await maker(doc, request.indices), pageCount);
    }
  };

export type PageSessionEngine = ReturnType<typeof pageSession>;
