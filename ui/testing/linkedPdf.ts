// For tests: small documents whose pages link to each other in every way a
// link can name a page, so a copy that follows links too far shows it.
import {
  drawObject,
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFName,
  PDFNull,
  PDFRef,
  PDFString,
  popGraphicsState,
  pushGraphicsState,
  StandardFonts,
  type PDFObject,
} from 'pdf-lib';

export interface LinkedPdfOptions {
  /** Page labels: "i", "ii", ... for the first `romanPages`, then 1, 2, ... */
  romanPages?: number;
  /** An outline item per page, and the document's Info title. */
  outline?: boolean;
  /** The size of a drawing every page shows from one shared resource, in bytes. */
  sharedDrawing?: number;
}

/**
 * `pageCount` pages reading "Page N" in one shared font. Page N links to the
 * next page by an explicit destination, to the first page by a named
 * destination in the /Names tree (GoTo action), and to the last by a name in
 * the catalog's /Dests.
 */
export async function makeLinkedPdf(
  pageCount: number,
  { romanPages = 0, outline = false, sharedDrawing = 0 }: LinkedPdfOptions = {},
): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const { context } = doc;
  const pages = Array.from({ length: pageCount }, (_, i) => {
    const page = doc.addPage([300, 400]);
    page.drawText(`Page ${i + 1}`, { x: 40, y: 300, size: 20, font });
    return page;
  });
  const dest = (ref: PDFRef) => context.obj([ref, PDFName.of('XYZ'), PDFNull, PDFNull, PDFNull]);
  const link = (pageRef: PDFRef, y: number, extra: Record<string, unknown>) =>
    context.register(context.obj({ Type: 'Annot', Subtype: 'Link', Rect: [40, y, 200, y + 20], Border: [0, 0, 0], P: pageRef, ...extra }));
  if (sharedDrawing > 0) {
    // Many tiny marks, so the drawing is about as long as asked before compression.
    let content = '';
    for (let i = 0; content.length < sharedDrawing; i++) content += `${(i * 7919) % 283} ${(i * 104729) % 383} 1 1 re f\n`;
    const drawing = context.register(
      context.flateStream(content, { Type: 'XObject', Subtype: 'Form', BBox: [0, 0, 300, 400] }),
    );
    for (const page of pages) {
      page.node.setXObject(PDFName.of('Shared'), drawing);
      page.pushOperators(pushGraphicsState(), drawObject('Shared'), popGraphicsState());
    }
  }
  pages.forEach((page, i) => {
    const annots = [
      link(page.ref, 250, { Dest: dest(pages[(i + 1) % pageCount].ref) }),
      link(page.ref, 200, { A: context.obj({ S: 'GoTo', D: PDFString.of('first') }) }),
      link(page.ref, 150, { Dest: PDFName.of('last') }),
    ];
    page.node.set(PDFName.of('Annots'), context.obj(annots));
  });
  const names = context.obj({ Names: [PDFString.of('first'), dest(pages[0].ref)] });
  doc.catalog.set(PDFName.of('Names'), context.obj({ Dests: context.register(names) }));
  doc.catalog.set(PDFName.of('Dests'), context.obj({ last: dest(pages[pageCount - 1].ref) }));

  if (romanPages > 0) {
    const nums = [0, context.obj({ S: 'r' })];
    if (romanPages < pageCount) nums.push(romanPages, context.obj({ S: 'D' }));
    doc.catalog.set(PDFName.of('PageLabels'), context.obj({ Nums: nums }));
  }
  if (outline) {
    doc.setTitle('Linked test document');
    const root = context.nextRef();
    const items = pages.map(() => context.nextRef());
    pages.forEach((page, i) => {
      const item = context.obj({ Title: PDFString.of(`Chapter ${i + 1}`), Parent: root, Dest: dest(page.ref) });
      if (i > 0) item.set(PDFName.of('Prev'), items[i - 1]);
      if (i < pageCount - 1) item.set(PDFName.of('Next'), items[i + 1]);
      context.assign(items[i], item);
    });
    context.assign(root, context.obj({ Type: 'Outlines', First: items[0], Last: items[pageCount - 1], Count: pageCount }));
    doc.catalog.set(PDFName.of('Outlines'), root);
  }
  return doc.save();
}

/**
 * Where each page's links lead, as page numbers (from 1) of the same document;
 * a link whose destination names no page of the tree shows as 0.
 */
export async function linkTargets(bytes: Uint8Array): Promise<number[][]> {
  const doc = await PDFDocument.load(bytes);
  const { context } = doc;
  const numbers = new Map(doc.getPages().map((page, i) => [page.ref, i + 1]));
  const target = (dest: PDFObject | undefined) => {
    const array = context.lookup(dest);
    const first = array instanceof PDFArray ? array.get(0) : undefined;
    return first instanceof PDFRef ? (numbers.get(first) ?? 0) : 0;
  };
  return doc.getPages().map((page) => {
    const annots = page.node.lookup(PDFName.of('Annots'));
    if (!(annots instanceof PDFArray)) return [];
    return annots.asArray().map((annot) => {
      const dict = context.lookup(annot) as PDFDict;
      const action = dict.lookup(PDFName.of('A'));
      return target(action instanceof PDFDict ? action.get(PDFName.of('D')) : dict.get(PDFName.of('Dest')));
    });
  });
}
