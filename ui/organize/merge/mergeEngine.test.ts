import {
  PDFArray,
  PDFContentStream,
  PDFDict,
  PDFDocument,
  PDFName,
  PDFRawStream,
  PDFRef,
  decodePDFRawStream,
  type PDFHexString,
  type PDFString,
} from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { A4, LETTER, fitCentred, mergePdfs, ORIGINAL_SIZES, type PageSize } from './mergeEngine';
import { linkTargets, makeLinkedPdf } from '../../testing/linkedPdf';
import { objectsHeldAndReached, pageObjects, pageTexts, qpdfCheck } from '../../testing/testReaders';
import { makePdf, scratch, source, writeTemp } from '../../testing/mergeTestSupport';

const options = (over: Partial<Parameters<typeof mergePdfs>[1]> = {}) => ({
  addBookmarks: false,
  addBlankPages: false,
  normalizeSize: ORIGINAL_SIZES,
  ...over,
});

// Loading with the library's defaults would stamp its own producer on what we read back.
const readBack = (bytes: Uint8Array) => PDFDocument.load(bytes, { updateMetadata: false });

const sizes = (doc: PDFDocument) => doc.getPages().map((page) => [page.getWidth(), page.getHeight()]);

/** Each outline item as [title, 1-based page of its destination]. */
function outlineOf(doc: PDFDocument): Array<[string, number]> {
  const root = doc.catalog.lookup(PDFName.of('Outlines'), PDFDict);
  const pageRefs = doc.getPages().map((page) => page.ref);
  const items: Array<[string, number]> = [];
  let ref = root.get(PDFName.of('First')) as PDFRef | undefined;
  while (ref) {
    const item = doc.context.lookup(ref, PDFDict);
    const title = (item.get(PDFName.of('Title')) as PDFString | PDFHexString).decodeText();
    const target = item.lookup(PDFName.of('Dest'), PDFArray).get(0);
    items.push([title, pageRefs.indexOf(target as PDFRef) + 1]);
    ref = item.get(PDFName.of('Next')) as PDFRef | undefined;
  }
  return items;
}

/** Where a normalised page draws its source: the translate and scale its content stream sets. */
function drawnAt(doc: PDFDocument, index: number) {
  const contents = doc.getPage(index).node.normalizedEntries().Contents!;
  const text = [...Array(contents.size()).keys()]
    .map((i) => {
      const stream = contents.lookup(i);
      // Streams the library parsed come raw; those it wrote itself are still unencoded objects.
      const bytes = stream instanceof PDFRawStream ? decodePDFRawStream(stream).decode() : (stream as PDFContentStream).getUnencodedContents();
      return new TextDecoder().decode(bytes);
    })
    .join('\n');
  const matrices = [...text.matchAll(/([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) cm/g)].map((m) =>
    m.slice(1).map(Number),
  );
  // The effective matrix of all of them, applied in order.
  const [a, , , d, e, f] = matrices.reduce(([a1, b1, c1, d1, e1, f1], [a2, b2, c2, d2, e2, f2]) => [
    a2 * a1 + b2 * c1, a2 * b1 + b2 * d1, c2 * a1 + d2 * c1, c2 * b1 + d2 * d1, e2 * a1 + f2 * c1 + e1, e2 * b1 + f2 * d1 + f1,
  ]);
  return { x: e, y: f, scaleX: a, scaleY: d };
}

describe('merging with bookmarks and padding', () => {
  it('pads a 3-page and a 2-page document to 6 pages, with items on pages 1 and 5', async () => {
    const bytes = await mergePdfs(
      [source('three.pdf', await makePdf([LETTER, LETTER, LETTER])), source('two.pdf', await makePdf([[300, 300], [300, 300]]))],
      options({ addBookmarks: true, addBlankPages: true }),
    );
    const doc = await readBack(bytes);
    expect(sizes(doc)).toEqual([LETTER, LETTER, LETTER, A4, [300, 300], [300, 300]]);
    expect(outlineOf(doc)).toEqual([
      ['three.pdf', 1],
      ['two.pdf', 5],
    ]);
    expect([doc.getCreator(), doc.getProducer()]).toEqual(['Brannock', 'Brannock']);
  });

  it('writes no outline without bookmarks, and no item for a document that placed no page', async () => {
    const plain = await readBack(await mergePdfs([source('a.pdf', await makePdf([A4]))], options()));
    expect(plain.catalog.get(PDFName.of('Outlines'))).toBeUndefined();

    const empty = await PDFDocument.create();
    const emptyBytes = await empty.save({ addDefaultPage: false });
    const doc = await readBack(
      await mergePdfs([source('empty.pdf', emptyBytes), source('one.pdf', await makePdf([A4]))], options({ addBookmarks: true, addBlankPages: true })),
    );
    expect(outlineOf(doc)).toEqual([['one.pdf', 1]]);
    expect(doc.getPageCount()).toBe(2);
  });

  it('keeps a single document as a copy of itself', async () => {
    const doc = await readBack(await mergePdfs([source('only.pdf', await makePdf([[200, 500], LETTER]))], options()));
    expect(sizes(doc)).toEqual([[200, 500], LETTER]);
  });
});

describe('page-size normalising', () => {
  it.each<[string, PageSize, PageSize, { x: number; y: number; scale: number }]>([
    ['Fit to Letter', A4, LETTER, { x: 26.0, y: 0, scale: 792 / 841.89 }],
    ['Fit to A4', LETTER, A4, { x: 0, y: 35.8, scale: 595.28 / 612 }],
    ['anything else', LETTER, A4, { x: 0, y: 35.8, scale: 595.28 / 612 }],
    ['Fit to A4', [100, 100], A4, { x: 0, y: (841.89 - 595.28) / 2, scale: 5.9528 }],
  ])('%s draws a %j page on a %j page, scaled and centred', async (normalizeSize, from, target, expected) => {
    const doc = await readBack(await mergePdfs([source('a.pdf', await makePdf([from]))], options({ normalizeSize })));
    expect(sizes(doc)).toEqual([target]);
    const drawn = drawnAt(doc, 0);
    expect(drawn.scaleX).toBeCloseTo(expected.scale, 3);
    expect(drawn.scaleY).toBeCloseTo(expected.scale, 3);
    expect(drawn.x).toBeCloseTo(expected.x, 1);
    expect(drawn.y).toBeCloseTo(expected.y, 1);
  });

  it('adds A4 blank pages whatever the target size', async () => {
    const doc = await readBack(
      await mergePdfs([source('a.pdf', await makePdf([A4]))], options({ normalizeSize: 'Fit to Letter', addBlankPages: true })),
    );
    expect(sizes(doc)).toEqual([LETTER, A4]);
  });

  it('"Scale to First Page" brings every page of every document to the first page\'s size', async () => {
    const doc = await readBack(
      await mergePdfs(
        [source('a.pdf', await makePdf([[300, 400], LETTER])), source('b.pdf', await makePdf([[800, 200]]))],
        options({ normalizeSize: 'Scale to First Page' }),
      ),
    );
    expect(sizes(doc)).toEqual([[300, 400], [300, 400], [300, 400]]);
    expect(drawnAt(doc, 2)).toMatchObject({ x: 0, scaleX: 300 / 800 });
  });

  it('draws a page whose media box does not start at 0,0 from its own box', async () => {
    const shifted = await PDFDocument.load(await makePdf([[200, 200]]));
    shifted.getPage(0).setMediaBox(100, 100, 200, 200);
    const doc = await readBack(await mergePdfs([source('a.pdf', await shifted.save())], options({ normalizeSize: 'Fit to A4' })));
    const form = doc.getPage(0).node.Resources()!.lookup(PDFName.of('XObject'), PDFDict);
    const drawing = (form.lookup(form.keys()[0]) as PDFRawStream).dict;
    const numbers = (key: string) => drawing.lookup(PDFName.of(key), PDFArray).asArray().map(String);
    // The box clips the content where it is; the matrix brings its corner to 0,0.
    expect([numbers('BBox'), numbers('Matrix')]).toEqual([['100', '100', '300', '300'], ['1', '0', '0', '1', '-100', '-100']]);
  });

  it('places by the smaller factor, enlarging as well as reducing', () => {
    expect(fitCentred([100, 50], [200, 200])).toEqual({ x: 0, y: 50, width: 200, height: 100 });
    expect(fitCentred([400, 800], [200, 200])).toEqual({ x: 50, y: 0, width: 100, height: 200 });
  });
});

describe('pages that link and pages without content', () => {
  it.each(['Fit to A4', 'Scale to First Page'])('with "%s" holds exactly the pages placed, however the sources link', async (normalizeSize) => {
    const bytes = await mergePdfs(
      [source('five.pdf', await makeLinkedPdf(5)), source('three.pdf', await makeLinkedPdf(3))],
      options({ addBookmarks: true, addBlankPages: true, normalizeSize }),
    );
    const path = writeTemp(scratch(), 'fitted.pdf', bytes);
    qpdfCheck(path);
    expect(pageObjects(path)).toEqual({ inTree: 10, inFile: 10 });
    expect(pageTexts(path)).toEqual(['Page 1', 'Page 2', 'Page 3', 'Page 4', 'Page 5', '', 'Page 1', 'Page 2', 'Page 3', '']);
  });

  it.each([ORIGINAL_SIZES, 'Fit to A4', 'Fit to Letter', 'Scale to First Page'])('with "%s" holds no object that nothing reaches', async (normalizeSize) => {
    const bytes = await mergePdfs([source('five.pdf', await makeLinkedPdf(5)), source('three.pdf', await makeLinkedPdf(3))], options({ normalizeSize }));
    const counts = objectsHeldAndReached(writeTemp(scratch(), 'merged.pdf', bytes));
    expect(counts.held).toBe(counts.reached);
  });

  it('holds exactly the pages of the sources, their links still pointing within each source', async () => {
    const bytes = await mergePdfs(
      [source('five.pdf', await makeLinkedPdf(5)), source('three.pdf', await makeLinkedPdf(3))],
      options({ addBookmarks: true }),
    );
    const path = writeTemp(scratch(), 'merged.pdf', bytes);
    qpdfCheck(path);
    expect(pageObjects(path)).toEqual({ inTree: 8, inFile: 8 });
    // Page N of each source: next page, its source's first page, its source's last page.
    expect(await linkTargets(bytes)).toEqual([
      [2, 1, 5], [3, 1, 5], [4, 1, 5], [5, 1, 5], [1, 1, 5],
      [7, 6, 8], [8, 6, 8], [6, 6, 8],
    ]);
  });

  it.each(['Fit to A4', 'Fit to Letter', 'Scale to First Page'])('with "%s" places a page without content blank', async (normalizeSize) => {
    const doc = await PDFDocument.create();
    doc.addPage([300, 400]);
    const blankFirst = await doc.save();
    const bytes = await mergePdfs([source('blank.pdf', blankFirst), source('text.pdf', await makePdf([A4], 'Text'))], options({ normalizeSize }));
    const path = writeTemp(scratch(), 'fitted.pdf', bytes);
    qpdfCheck(path);
    expect(pageTexts(path)).toEqual(['', 'Text 1']);
    const expected = normalizeSize === 'Fit to Letter' ? LETTER : normalizeSize === 'Fit to A4' ? A4 : [300, 400];
    expect(sizes(await readBack(bytes))).toEqual([expected, expected]);
  });
});

describe('bad sources', () => {
  it.each([
    ['not a PDF', async () => new TextEncoder().encode('plain text, no PDF here')],
    ['unreadable', async () => Promise.reject('No such file or directory (os error 2)')],
  ])('a source that is %s fails the whole merge', async (_label, read) => {
    const good = source('good.pdf', await makePdf([A4]));
    await expect(mergePdfs([good, { name: 'bad.pdf', read }], options())).rejects.toBeDefined();
  });
});
