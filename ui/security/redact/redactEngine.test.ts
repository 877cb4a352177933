import { concatTransformationMatrix, degrees, drawObject, PDFDict, PDFDocument, PDFName, PDFString, popGraphicsState, pushGraphicsState, StandardFonts } from 'pdf-lib';
import { createHash } from 'node:crypto';
import { deflateSync } from 'node:zlib';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { nodeSurfaces, openInNode } from '../../testing/pdfjsNode';
import { pageGeometry, pageTexts } from '../../testing/testReaders';
import { boxOnShownPage, FRAME_HEIGHT, overlayPlacement, pictureDpi, pictureFit, redactPdf, type RedactBox, type RedactEnvironment } from './redactEngine';
import { imageResolution } from './pageResources';
import { A4, LETTER, makeImage, pdfInfo, qpdfCheck, renderGrey, run, scratch, trace, wordBoxes, writeTemp, type WordBox } from '../../testing/watermarkTestSupport';

const pictures: RedactEnvironment = { open: openInNode, surfaces: nodeSurfaces };
const box = (changes: Partial<RedactBox> = {}): RedactBox => ({
  id: 'b',
  pageIndex: 0,
  x: 100,
  y: 200,
  width: 150,
  height: 50,
  config: { fillColor: '#000000', overlayText: '' },
  ...changes,
});

describe('the picture\'s resolution', () => {
  it.each([
    ['A4 without pictures', A4, 0, 300],
    ['A4 with a 450 dpi scan', A4, 449.2, 450],
    ['A4 with a 1200 dpi scan', A4, 1200, 600],
    ['A0 with a 300 dpi scan', [2384, 3370], 300, 72 * Math.sqrt(40e6 / (2384 * 3370))],
  ] as Array<[string, number[], number, number]>)('%s is drawn at the print resolution or its own, within the size limit', (_, [w, h], imageDpi, dpi) => {
    expect(pictureDpi(w, h, imageDpi)).toBeCloseTo(dpi, 6);
  });

  it('is the highest at which the page draws a picture, inside forms and inline too', async () => {
    const doc = await PDFDocument.create();
    const page = doc.addPage(A4);
    const image = await doc.embedPng(await makeImage(600, 300, 'png'));
    await image.embed();
    page.drawImage(image, { x: 10, y: 10, width: 200, height: 100 }); // 216 dpi
    expect(imageResolution(doc.context, page.node)).toBeCloseTo(216, 6);
    // A form scaling by a half draws the same picture 100 by 50: 432 dpi.
    const form = doc.context.register(
      doc.context.stream('q 200 0 0 100 0 0 cm /I Do Q', { Type: 'XObject', Subtype: 'Form', BBox: [0, 0, 200, 100], Matrix: [0.5, 0, 0, 0.5, 0, 0], Resources: { XObject: { I: image.ref } } }),
    );
    page.node.Resources()!.lookup(PDFName.of('XObject'), PDFDict).set(PDFName.of('Fm'), form);
    page.pushOperators(pushGraphicsState(), concatTransformationMatrix(1, 0, 0, 1, 300, 300), drawObject('Fm'), popGraphicsState());
    expect(imageResolution(doc.context, page.node)).toBeCloseTo(432, 6);
    // An inline picture of 10 by 10 samples over 1 point: 720 dpi.
    page.node.set(PDFName.of('Contents'), doc.context.register(doc.context.stream('q 1 0 0 1 5 5 cm BI /W 10 /H 10 /CS /G /BPC 8 ID \nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\nEI Q')));
    expect(imageResolution(doc.context, page.node)).toBeCloseTo(720, 6);
  });
});

describe('where a box lands on the shown page', () => {
  it('a box in the margin above a landscape page is refused rather than written off the page; one reaching over its edge is cut to it', async () => {
    const source = await makePages([{ size: [842, 595] }]);
    const top = pictureFit(842, 595).top;
    await expect(redactPdf(source, [box({ y: top - 40, height: 30 })], pictures)).rejects.toThrow('A redaction box lies outside its page');
    const path = writeTemp(await redactPdf(source, [box({ y: top - 40, height: 60 })], pictures));
    const grey = renderGrey(path);
    // The cover runs from the page's top edge down to 20 units into the page.
    expect([grey.at(200, 0), grey.at(200, Math.floor(20 / (600 / 842)) - 1), grey.at(200, Math.ceil(20 / (600 / 842)) + 1)]).toEqual([0, 0, 255]);
  });

  it("on a page of the frame's own size, frame units are points from the top left", () => {
    const fit = pictureFit(600, FRAME_HEIGHT);
    expect(boxOnShownPage(fit, box())).toEqual({ x: 100, y: expect.closeTo(200, 9), width: 150, height: 50 });
    // In the page's own coordinates: bottom 848.4 - 230.33 = 618.07.
    const text = overlayPlacement(fit, box(), 'X');
    expect([text.x, text.y, text.size]).toEqual([expect.closeTo(170.2, 6), expect.closeTo(230.3333, 3), 16]);
  });

  it.each([
    ['A4', 20, 9.92, A4],
    ['A4', 40, 16, A4],
    ['letter', 10, 5.1, LETTER],
  ])('on %s a box %d units high gets text of size about %d', (_, height, size, [w, h]) => {
    expect(overlayPlacement(pictureFit(w, h), box({ height }), 'X').size).toBeCloseTo(size, 2);
  });

  it.each([
    ['letter, below the centring margin', LETTER, [0, (FRAME_HEIGHT - 792 / 1.02) / 2]],
    ['landscape, below the centring margin', [842, 595], [0, (FRAME_HEIGHT - 595 * (600 / 842)) / 2]],
  ])('%s: the picture starts at the top of the shown page', (_, [w, h], [fx, fy]) => {
    const rect = boxOnShownPage(pictureFit(w, h), { x: fx, y: fy, width: 20, height: 20 });
    expect([rect.x, rect.y]).toEqual([expect.closeTo(0, 9), expect.closeTo(0, 9)]);
  });
});

/** One page per set-up, filled with lines of words; the set-up may turn or crop the page. */
async function makePages(setups: Array<{ size: [number, number]; rotate?: number; crop?: [number, number, number, number] }>) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (const { size, rotate, crop } of setups) {
    const page = doc.addPage(size);
    for (let y = 40, line = 1; y < size[1] - 30; y += 30, line++) {
      page.drawText(`L${line} Account 99887766 alpha beta gamma delta epsilon zeta eta theta iota kappa lambda`, { x: 20, y, size: 12, font });
    }
    if (rotate) page.setRotation(degrees(rotate));
    if (crop) page.setCropBox(...crop);
  }
  return doc.save();
}

/**
 * Where a frame point falls on the page as a viewer shows it (points from the
 * shown page's top left): the page thumbnail fits the shown page inside the
 * 600 by 848.4 frame and centres it.
 */
function shownPoint({ size, rotate = 0, crop }: { size: [number, number]; rotate?: number; crop?: number[] }) {
  const [w, h] = crop ? [crop[2], crop[3]] : size;
  const [sw, sh] = rotate % 180 ? [h, w] : [w, h];
  const scale = Math.min(600 / sw, FRAME_HEIGHT / sh);
  return (fx: number, fy: number): [number, number] => [(fx - (600 - sw * scale) / 2) / scale, (fy - (FRAME_HEIGHT - sh * scale) / 2) / scale];
}

/**
 * The secrets found anywhere in the file, unused objects included (mupdf
 * unpacks the streams and keeps every object): as plain
 * text, and as the hexadecimal strings that single-byte and UTF-16 text take.
 */
function secretsInFile(path: string, secrets: string[]): string[] {
  const unpacked = writeTemp(new Uint8Array(), 'unpacked.pdf');
  run('mutool', ['clean', '-d', path, unpacked]);
  const file = readFileSync(unpacked, 'latin1').toLowerCase().replace(/\s+/g, ' ');
  const hex = (text: string, width: number) => [...text].map((c) => c.charCodeAt(0).toString(16).padStart(width, '0')).join('');
  return secrets.filter((secret) => [secret.toLowerCase(), hex(secret, 2), hex(secret, 4)].some((form) => file.includes(form)));
}

/** A link annotation to `uri` over the rectangle. */
const link = (doc: PDFDocument, rect: number[], uri: string) =>
  doc.context.register(doc.context.obj({ Type: 'Annot', Subtype: 'Link', Rect: rect, Border: [0, 0, 0], A: { S: 'URI', URI: PDFString.of(uri) } }));

/**
 * Page 1 (A4) holds text, a picture, a filled-in field and a link under the
 * boxes the main test draws, and a note, a link and a grey square outside them;
 * the structure tree points at the link under a box. Page 2 (letter) holds text
 * and a field.
 */
async function makeLoadedPages() {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const [first, second] = [doc.addPage(A4), doc.addPage(LETTER)];
  first.drawText('Account 99887766', { x: 100, y: 600, size: 14, font });
  // A JPEG, whose samples cannot be cleared here: a box crossing it makes the page a picture.
  first.drawImage(await doc.embedJpg(await makeImage(120, 60, 'jpeg')), { x: 300, y: 300, width: 120, height: 60 });
  const form = doc.getForm();
  const secret = form.createTextField('secret');
  secret.setText('Field 5544');
  secret.addToPage(first, { x: 100, y: 200, width: 200, height: 24, font });
  const note = doc.context.register(
    doc.context.obj({ Type: 'Annot', Subtype: 'Text', Rect: [400, 700, 420, 720], Contents: PDFString.of('Note 7788') }),
  );
  first.node.addAnnot(note);
  const covered = link(doc, [120, 405, 200, 420], 'https://gone.example/');
  first.node.addAnnot(covered);
  first.node.addAnnot(link(doc, [450, 100, 550, 120], 'https://kept.example/'));
  const look = doc.context.register(doc.context.stream('0.5 g 0 0 40 40 re f', { Type: 'XObject', Subtype: 'Form', BBox: [0, 0, 40, 40] }));
  first.node.addAnnot(doc.context.register(doc.context.obj({ Type: 'Annot', Subtype: 'Square', Rect: [450, 300, 490, 340], AP: { N: look } })));
  const element = doc.context.obj({ Type: 'StructElem', S: 'Link', K: doc.context.obj({ Type: 'OBJR', Obj: covered }) });
  doc.catalog.set(PDFName.of('StructTreeRoot'), doc.context.obj({ Type: 'StructTreeRoot', K: element }));
  second.drawText('Open text 1234', { x: 60, y: 400, size: 14, font });
  const open = form.createTextField('open');
  open.setText('Kept 9900');
  open.addToPage(second, { x: 60, y: 200, width: 200, height: 24, font });
  return doc.save();
}

/** The pictures poppler extracts from a file, in order, as netpbm samples (one value per pixel: grey, the red of RGB, or the bit). */
function extractImages(path: string) {
  const folder = scratch();
  run('pdfimages', [path, join(folder, 'i')]);
  return readdirSync(folder).sort().map((name) => {
    const file = readFileSync(join(folder, name));
    const header = /^P([456])\s+(\d+)\s+(\d+)\s+(?:(\d+)\s)?/.exec(file.subarray(0, 40).toString('latin1'))!;
    const [kind, width, height] = [header[1], Number(header[2]), Number(header[3])];
    const data = file.subarray(header[0].length);
    const rowBytes = kind === '4' ? Math.ceil(width / 8) : width * (kind === '6' ? 3 : 1);
    const at = (x: number, y: number) =>
      kind === '4' ? (data[y * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1 : data[y * rowBytes + x * (kind === '6' ? 3 : 1)];
    return { width, height, at };
  });
}

/** The md5 of every stream's data in the file, unused objects included, as qpdf decodes them. */
function streamDigests(path: string): Set<string> {
  const folder = scratch();
  run('qpdf', ['--json=2', '--json-stream-data=file', `--json-stream-prefix=${join(folder, 's')}`, '--decode-level=generalized', path, join(folder, 'all.json')]);
  return new Set(readdirSync(folder).filter((name) => name.startsWith('s-')).map((name) => md5(readFileSync(join(folder, name)))));
}

const md5 = (bytes: Uint8Array) => createHash('md5').update(bytes).digest('hex');

/** Samples of a 4 by 4 RGB picture, different for each seed. */
const samples = (seed: number) => Uint8Array.from({ length: 48 }, (_, i) => (i * (seed * 2 + 5) + seed * 31) % 256);

type Layout = 'inherited' | 'listed' | 'form' | 'drawn twice';

/**
 * Two pages with a line of text and a picture each (Im1 on page 1, Im2 on
 * page 2), their resources laid out as producers do: one dictionary both
 * pages inherit, one of each page's own listing both pictures, page 1's
 * picture inside a form both pages list, or page 2 drawing page 1's too.
 */
async function makeSharedPictures(layout: Layout) {
  const doc = await PDFDocument.create();
  const { context } = doc;
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const picture = (seed: number) =>
    context.register(context.stream(samples(seed), { Type: 'XObject', Subtype: 'Image', Width: 4, Height: 4, ColorSpace: 'DeviceRGB', BitsPerComponent: 8 }));
  const [im1, im2] = [picture(1), picture(2)];
  const form = context.register(
    context.stream('q 100 0 0 100 0 0 cm /Im1 Do Q', { Type: 'XObject', Subtype: 'Form', BBox: [0, 0, 100, 100], Resources: { XObject: { Im1: im1 } } }),
  );
  const draws = (name: string, text: string) => `q 100 0 0 100 100 500 cm /${name} Do Q BT /F1 14 Tf 100 400 Td (${text}) Tj ET`;
  const contents = {
    inherited: [draws('Im1', 'Account 99887766'), draws('Im2', 'Open text 1234')],
    listed: [draws('Im1', 'Account 99887766'), draws('Im2', 'Open text 1234')],
    form: ['q 1 0 0 1 100 500 cm /Fx Do Q BT /F1 14 Tf 100 400 Td (Account 99887766) Tj ET', draws('Im2', 'Open text 1234')],
    'drawn twice': [draws('Im1', 'Account 99887766'), `${draws('Im2', 'Open text 1234')} q 50 0 0 50 300 500 cm /Im1 Do Q`],
  }[layout];
  const all = () => context.obj({ XObject: layout === 'form' ? { Fx: form, Im2: im2 } : { Im1: im1, Im2: im2 }, Font: { F1: font.ref } });
  const shared = context.register(all());
  for (const content of contents) {
    const page = doc.addPage(A4);
    page.node.set(PDFName.of('Contents'), context.register(context.flateStream(content)));
    if (layout === 'listed') page.node.set(PDFName.of('Resources'), all());
    else page.node.delete(PDFName.of('Resources'));
  }
  if (layout !== 'listed') doc.catalog.Pages().set(PDFName.of('Resources'), shared);
  return doc.save();
}

const HATCH = '0 0 1 RG 0.5 w 0 0 m 60 20 l S';

/**
 * Two A4 pages inheriting one dictionary, as a manual's pages do: page 1 fills
 * a square with a hatching tile and one with a tile that writes a word, and
 * draws a JPEG; page 2 writes a line of text and paints with neither.
 */
async function makeSharedPatterns() {
  const doc = await PDFDocument.create();
  const { context } = doc;
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const tile = (content: string, resources: PDFDict) =>
    context.register(context.flateStream(content, { Type: 'Pattern', PatternType: 1, PaintType: 1, TilingType: 1, BBox: [0, 0, 60, 20], XStep: 60, YStep: 20, Resources: resources }));
  const photo = await doc.embedJpg(await makeImage(120, 60, 'jpeg'));
  const shared = context.register(
    context.obj({
      Font: { F1: font.ref },
      XObject: { Im1: photo.ref },
      Pattern: { Hatch: tile(HATCH, context.obj({ Pattern: {} })), Worded: tile('BT /F1 8 Tf 2 6 Td (Tile 4455) Tj ET', context.obj({ Font: { F1: font.ref } })) },
    }),
  );
  const contents = [
    'q 120 0 0 60 300 300 cm /Im1 Do Q /Pattern cs /Hatch scn 100 600 120 60 re f /Worded scn 100 500 120 60 re f',
    'BT /F1 14 Tf 100 400 Td (Open text 1234) Tj ET',
  ];
  for (const content of contents) {
    const page = doc.addPage(A4);
    page.node.set(PDFName.of('Contents'), context.register(context.flateStream(content)));
    page.node.delete(PDFName.of('Resources'));
  }
  doc.catalog.Pages().set(PDFName.of('Resources'), shared);
  return doc.save();
}

/** A box in frame units over a rectangle of an A4 page's own space. */
const overA4 = (left: number, bottom: number, right: number, top: number, id = 'x'): RedactBox => {
  const fit = pictureFit(A4[0], A4[1]);
  return box({ id, x: fit.left + left * fit.scale, y: fit.top + (A4[1] - top) * fit.scale, width: (right - left) * fit.scale, height: (top - bottom) * fit.scale });
};

const UNICODE_MAP = `/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def
/CMapName /Adobe-Identity-UCS def /CMapType 2 def 1 begincodespacerange <0000> <FFFF> endcodespacerange
1 beginbfrange <0020> <007E> <0020> endbfrange endcmap CMapName currentdict /CMap defineresource pop end end`;

/**
 * An A4 page whose secrets each sit between kept words, written the ways
 * producers write text: a standard font without widths, a font with its widths
 * and kerning, a two-byte font, the quote operators, a form of its own, and a
 * marked span with a replacement text. Beside them, lines and rectangles
 * crossing a box, a square and a picture under it, a picture and a link clear
 * of it and a link under it. Returns the page and the boxes over every secret.
 */
async function makeMixedPage() {
  const doc = await PDFDocument.create();
  const { context } = doc;
  const helvetica = await doc.embedFont(StandardFonts.Helvetica);
  await helvetica.embed();
  const courier = context.register(context.obj({ Type: 'Font', Subtype: 'Type1', BaseFont: 'Courier', FirstChar: 32, LastChar: 126, Widths: Array(95).fill(600) }));
  const wide = context.register(
    context.obj({
      Type: 'Font',
      Subtype: 'Type0',
      BaseFont: 'Courier',
      Encoding: 'Identity-H',
      DescendantFonts: [context.obj({ Type: 'Font', Subtype: 'CIDFontType2', BaseFont: 'Courier', CIDSystemInfo: { Registry: PDFString.of('Adobe'), Ordering: PDFString.of('Identity'), Supplement: 0 }, DW: 600 })],
      ToUnicode: context.register(context.flateStream(UNICODE_MAP)),
    }),
  );
  const image = (seed: number) =>
    context.register(context.stream(samples(seed), { Type: 'XObject', Subtype: 'Image', Width: 4, Height: 4, ColorSpace: 'DeviceRGB', BitsPerComponent: 8 }));
  const size = 10;
  const hex = (text: string) => `<${[...text].map((c) => c.charCodeAt(0).toString(16).padStart(4, '0')).join('')}>`;
  const helveticaWidth = (text: string) => helvetica.widthOfTextAtSize(text, size);
  const courierWidth = (text: string) => text.length * 0.6 * size;
  const boxes: RedactBox[] = [];
  const content: string[] = [];
  const line = (y: number, secret: string, width: (text: string) => number, write: (start: string, end: string) => string, prefix = 'Keep   ') => {
    const from = 60 + width(prefix);
    boxes.push(overA4(from - 2, y - 4, from + width(secret) + 2, y + 10, secret));
    content.push(write(prefix, '   tail'));
  };
  line(750, 'SECRETONE', helveticaWidth, (a, b) => `BT /F1 ${size} Tf 60 750 Td (${a}SECRETONE${b}) Tj ET`);
  // Kerning of -200 moves the secret 2 points right.
  line(700, 'SECRETTWO', (text) => courierWidth(text) + (text === 'Keep   ' ? 2 : 0), (a, b) => `BT /F2 ${size} Tf 60 700 Td [(${a}) -200 (SECRETTWO${b})] TJ ET`);
  line(650, 'SECRETTHREE', courierWidth, (a, b) => `BT /F3 ${size} Tf 60 650 Td ${hex(`${a}SECRETTHREE${b}`)} Tj ET`);
  line(600, 'SECRETFOUR', helveticaWidth, (a, b) => `BT /F1 ${size} Tf 12 TL 60 612 Td (${a}SECRETFOUR${b}) ' ET`);
  line(550, 'SECRETFIVE', helveticaWidth, (a, b) => `q 1 0 0 1 60 550 cm /Fx Do Q`.concat(' ', `%${a}${b}`));
  line(500, 'SECRETSIX', helveticaWidth, (a, b) => `/Span <</ActualText (SECRETSIX)>> BDC BT /F1 ${size} Tf 60 500 Td (${a}SECRETSIX${b}) Tj ET EMC`);
  const form = context.register(
    context.flateStream(`BT /F1 ${size} Tf 0 0 Td (Keep   SECRETFIVE   tail) Tj ET`, { Type: 'XObject', Subtype: 'Form', BBox: [0, -5, 300, 15], Resources: { Font: { F1: helvetica.ref } } }),
  );
  // Shapes around a box at 300..400 by 300..400; pictures at 200..260.
  boxes.push(overA4(300, 300, 400, 400, 'shapes'), overA4(300, 190, 400, 270, 'picture'));
  content.push(
    '0 0 1 RG 2 w 250 350 m 450 350 l S', // passes through: its points all lie outside
    '1 0 0 RG 350 320 100 60 re S', // its left half under the box
    '0.5 g 380 330 100 15 re f', // a filled band reaching into the box
    '0.123 0.456 0.789 rg 340 360 20 20 re f', // wholly under the box
    '0 g 100 300 m 150 300 l 125 340 l h f', // clear of every box
    'q 60 0 0 60 320 200 cm /Im1 Do Q q 50 0 0 50 450 200 cm /Im2 Do Q',
  );
  const page = doc.addPage(A4);
  page.node.set(PDFName.of('Resources'), context.obj({ Font: { F1: helvetica.ref, F2: courier, F3: wide }, XObject: { Fx: form, Im1: image(3), Im2: image(4) } }));
  page.node.set(PDFName.of('Contents'), context.register(context.flateStream(content.join('\n'))));
  page.node.addAnnot(link(doc, [320, 310, 380, 330], 'https://gone.example/'));
  page.node.addAnnot(link(doc, [450, 100, 550, 120], 'https://kept.example/'));
  return { source: await doc.save(), boxes };
}

describe('redactPdf, judged by poppler, mupdf and qpdf', () => {
  it.each([
    ['an A4 page', { size: A4 }],
    ['a letter page', { size: LETTER }],
    ['a landscape page', { size: [842, 595] as [number, number] }],
    ['a page turned 90', { size: A4, rotate: 90 }],
    ['a page turned 270', { size: LETTER, rotate: 270 }],
    ['a cropped page', { size: LETTER, crop: [50, 100, 400, 500] as [number, number, number, number] }],
  ])('on %s only the words under the box go: the rest stays as it was, where it was', async (_, setup) => {
    const source = await makePages([setup]);
    const before = writeTemp(source);
    const path = writeTemp(await redactPdf(source, [box({ x: 150, y: 300, width: 200, height: 120 })], pictures));
    qpdfCheck(path);
    expect(pageGeometry(path)).toEqual(pageGeometry(before));
    // Still text, not a picture.
    expect(JSON.parse(run('qpdf', ['--json=2', '--json-key=pages', path])).pages[0].images).toEqual([]);
    const at = shownPoint(setup);
    const [[left, top], [right, bottom]] = [at(150, 300), at(350, 420)];
    // Poppler's words on the page as shown: those touching the box are gone, every other one is where it was.
    const words = wordBoxes(before, ['-cropbox']);
    const after = wordBoxes(path, ['-cropbox']);
    const same = (a: WordBox) => (b: WordBox) => a.text === b.text && Math.abs(a.xMin - b.xMin) < 0.05 && Math.abs(a.yMin - b.yMin) < 0.05;
    const touching = words.filter((w) => w.xMin < right && w.xMax > left && w.yMin < bottom && w.yMax > top);
    const clear = words.filter((w) => w.xMin > right + 1 || w.xMax < left - 1 || w.yMin > bottom + 1 || w.yMax < top - 1);
    expect(touching.length).toBeGreaterThan(5);
    expect(touching.filter((w) => after.some(same(w)))).toEqual([]);
    expect(clear.filter((w) => !after.some(same(w)))).toEqual([]);
    // Drawn: black inside the box, and the same pixels as before everywhere clear of it and of the words that went.
    const [old, now] = [renderGrey(before), renderGrey(path)];
    expect([now.at((left + right) / 2, (top + bottom) / 2), now.at(left + 2, top + 2), now.at(right - 2, bottom - 2)]).toEqual([0, 0, 0]);
    const gone = [{ xMin: left, xMax: right, yMin: top, yMax: bottom }, ...touching];
    const changed: Array<[number, number]> = [];
    for (let y = 0; y < old.height; y++) {
      for (let x = 0; x < old.width; x++) {
        const near = gone.some((g) => x > g.xMin - 2 && x < g.xMax + 2 && y > g.yMin - 2 && y < g.yMax + 2);
        if (!near && old.at(x, y) !== now.at(x, y)) changed.push([x, y]);
      }
    }
    expect(changed.slice(0, 5)).toEqual([]);
  });

  it('on a page it can take apart, takes out only what lies under the boxes: text, shapes, pictures and links; the rest stays as it was', async () => {
    const { source, boxes } = await makeMixedPage();
    const before = writeTemp(source);
    const path = writeTemp(await redactPdf(source, boxes, pictures));
    qpdfCheck(path);
    const secrets = ['SECRETONE', 'SECRETTWO', 'SECRETTHREE', 'SECRETFOUR', 'SECRETFIVE', 'SECRETSIX'];
    // The source holds them all (as text and as two-byte codes), so their absence below means something.
    expect(secretsInFile(before, [...secrets, 'kept.example'])).toEqual([...secrets, 'kept.example']);
    expect(secretsInFile(path, [...secrets, 'gone.example', 'kept.example'])).toEqual(['kept.example']);
    const text = pageTexts(path)[0];
    expect(text.match(/Keep/g)).toHaveLength(6);
    expect(text.match(/tail/g)).toHaveLength(6);
    const digests = streamDigests(path);
    expect([digests.has(md5(samples(3))), digests.has(md5(samples(4)))]).toEqual([false, true]);
    // No picture of the page: only the kept 4 by 4 picture is drawn.
    expect(JSON.parse(run('qpdf', ['--json=2', '--json-key=pages', path])).pages[0].images.map((i: { width: number }) => i.width)).toEqual([4]);
    expect(trace(path).texts.length).toBeGreaterThan(0);
    expect(run('mutool', ['trace', path])).not.toMatch(/color="0\.123 0\.456 0\.789"/);
    // Drawn: every box black, the same pixels as before everywhere clear of the boxes.
    const [old, now] = [renderGrey(before), renderGrey(path)];
    const px = (units: number) => units / (600 / A4[0]);
    for (const b of boxes) expect(now.at(px(b.x + b.width / 2), px(b.y + b.height / 2)), b.id).toBe(0);
    const changed: Array<[number, number]> = [];
    for (let y = 0; y < old.height; y++) {
      for (let x = 0; x < old.width; x++) {
        const near = boxes.some((b) => x > px(b.x) - 2 && x < px(b.x + b.width) + 2 && y > px(b.y) - 2 && y < px(b.y + b.height) + 2);
        if (!near && old.at(x, y) !== now.at(x, y)) changed.push([x, y]);
      }
    }
    expect(changed.slice(0, 5)).toEqual([]);
  });

  it('clears the samples of pictures under the boxes and keeps the rest of each picture, soft mask included, judged by poppler\'s extraction', async () => {
    const doc = await PDFDocument.create();
    const { context } = doc;
    const pattern = (length: number, seed: number) => Uint8Array.from({ length }, (_, i) => ((i * seed) % 250) + 3);
    // 40 by 20 RGB, unfiltered; 30 by 30 grey, compressed with the PNG "up" predictor, with a soft mask; 16 by 8 of one bit.
    const rgb = context.register(context.stream(pattern(40 * 20 * 3, 7), { Type: 'XObject', Subtype: 'Image', Width: 40, Height: 20, ColorSpace: 'DeviceRGB', BitsPerComponent: 8 }));
    const grey = pattern(30 * 30, 11);
    const predicted = new Uint8Array(30 * 31);
    for (let row = 0; row < 30; row++) {
      predicted[row * 31] = 2;
      for (let i = 0; i < 30; i++) predicted[row * 31 + 1 + i] = (grey[row * 30 + i] - (row > 0 ? grey[(row - 1) * 30 + i] : 0)) & 0xff;
    }
    const mask = context.register(context.stream(pattern(30 * 30, 5), { Type: 'XObject', Subtype: 'Image', Width: 30, Height: 30, ColorSpace: 'DeviceGray', BitsPerComponent: 8 }));
    const masked = context.register(
      context.stream(deflateSync(predicted), {
        Type: 'XObject', Subtype: 'Image', Width: 30, Height: 30, ColorSpace: 'DeviceGray', BitsPerComponent: 8,
        Filter: 'FlateDecode', DecodeParms: { Predictor: 15, Colors: 1, BitsPerComponent: 8, Columns: 30 }, SMask: mask,
      }),
    );
    const bits = context.register(context.stream(pattern(16, 3), { Type: 'XObject', Subtype: 'Image', Width: 16, Height: 8, ColorSpace: 'DeviceGray', BitsPerComponent: 1 }));
    const page = doc.addPage(A4);
    page.node.set(PDFName.of('Resources'), context.obj({ XObject: { A: rgb, B: masked, C: bits } }));
    // Five points a sample each: A at 100..300 by 500..600, B at 100..250 by 200..350, C at 400..480 by 500..540.
    page.node.set(PDFName.of('Contents'), context.register(context.flateStream('q 200 0 0 100 100 500 cm /A Do Q q 150 0 0 150 100 200 cm /B Do Q q 80 0 0 40 400 500 cm /C Do Q')));
    const source = await doc.save();
    // The first box clears A from column 24 and C up to column 3; the second clears B (and its mask) from column 16.
    const path = writeTemp(await redactPdf(source, [overA4(220, 450, 420, 650), overA4(180, 150, 300, 400)], pictures));
    qpdfCheck(path);
    const [before, after] = [extractImages(writeTemp(source)), extractImages(path)];
    expect(after.map((i) => [i.width, i.height])).toEqual([[40, 20], [30, 30], [30, 30], [16, 8]]);
    const cleared = [(x: number) => x >= 24, (x: number) => x >= 16, (x: number) => x >= 16, (x: number) => x <= 3];
    after.forEach((image, k) => {
      const kept: number[] = [];
      const blanked = new Set<number>();
      let changedBeforeBlank = 0;
      for (let y = 0; y < image.height; y++) {
        for (let x = 0; x < image.width; x++) {
          if (cleared[k](x)) {
            blanked.add(image.at(x, y));
            if (image.at(x, y) !== before[k].at(x, y)) changedBeforeBlank++;
          } else if (image.at(x, y) !== before[k].at(x, y)) kept.push(x + y * image.width);
        }
      }
      expect(kept, `picture ${k}: samples outside the boxes`).toEqual([]);
      expect(blanked.size, `picture ${k}: one value under the boxes`).toBe(1);
      expect(changedBeforeBlank, `picture ${k}: the samples under the boxes changed`).toBeGreaterThan(0);
    });
    // The page stays a page: no picture of it, and the source's pictures are gone from the file.
    const digests = streamDigests(path);
    expect([pattern(40 * 20 * 3, 7), grey, pattern(30 * 30, 5)].map((data) => digests.has(md5(data)))).toEqual([false, false, false]);
  });

  it.each([
    ['a shading crossing the box', 'q 0 600 200 200 re W n /Sh0 sh Q'],
    ['a shading filling the whole page', '/Sh0 sh'],
    ['text clipping under the box', 'BT 7 Tr /F1 14 Tf 100 640 Td (Clip) Tj ET'],
    ['a two-byte font of another encoding', 'BT /F9 14 Tf 100 100 Td <0041> Tj ET'],
  ])('falls back to the picture on a page holding %s, nothing under the box kept', async (_, extra) => {
    const doc = await PDFDocument.create();
    const { context } = doc;
    const helvetica = await doc.embedFont(StandardFonts.Helvetica);
    await helvetica.embed();
    const cjk = context.obj({ Type: 'Font', Subtype: 'Type0', BaseFont: 'Ryumin', Encoding: 'UniJIS-UCS2-H', DescendantFonts: [context.obj({ Type: 'Font', Subtype: 'CIDFontType0', BaseFont: 'Ryumin', DW: 1000 })] });
    const shading = context.obj({ ShadingType: 2, ColorSpace: 'DeviceGray', Coords: [0, 0, 200, 0], Function: { FunctionType: 2, Domain: [0, 1], C0: [0], C1: [1], N: 1 } });
    const page = doc.addPage(A4);
    page.node.set(PDFName.of('Resources'), context.obj({ Font: { F1: helvetica.ref, F9: cjk }, Shading: { Sh0: shading } }));
    page.node.set(PDFName.of('Contents'), context.register(context.flateStream(`BT /F1 14 Tf 100 650 Td (Account 99887766) Tj ET\n${extra}`)));
    const path = writeTemp(await redactPdf(await doc.save(), [overA4(80, 580, 350, 700)], pictures));
    qpdfCheck(path);
    expect(JSON.parse(run('qpdf', ['--json=2', '--json-key=pages', path])).pages[0].images).toHaveLength(1);
    expect(pageTexts(path)).toEqual(['']);
    expect(secretsInFile(path, ['Account 99887766'])).toEqual([]);
  });

  it('turns a page where a picture crosses a box into a 300 dpi picture of it, boxes in their own styles burned in; annotations outside the boxes and other pages stay', async () => {
    const boxes = [
      box({ x: 80, y: 180, width: 250, height: 60 }), // over "Account 99887766"
      box({ id: 'c', y: 390, config: { fillColor: '#FFFFFF', overlayText: 'REDACTED' } }), // over the first link
      box({ id: 'd', y: 600, config: { fillColor: '#b12a27', overlayText: 'X' } }), // over part of the field
      box({ id: 'f', x: 350, y: 470, width: 40, height: 80 }), // over part of the picture, which cannot be cut
      box({ id: 'e', pageIndex: 7 }),
    ];
    const source = await makeLoadedPages();
    const path = writeTemp(await redactPdf(source, boxes, pictures));
    qpdfCheck(path);
    expect(pdfInfo(path)).toMatchObject({ Creator: 'Brannock', Producer: 'Brannock', Pages: '2' });
    expect(pageGeometry(path)).toEqual(pageGeometry(writeTemp(source)));

    const [first, second] = pageTexts(path);
    expect(first).toBe('');
    expect(second).toContain('Open text 1234');
    expect(trace(path).texts.filter((span) => span.page === 1)).toEqual([]);
    // Nothing under a box is left anywhere in the file; what lies outside them is, which shows the search finds them.
    const secrets = ['Account 99887766', 'Field 5544', 'gone.example', 'Note 7788', 'kept.example', 'Open text 1234', 'Kept 9900'];
    expect(secretsInFile(path, secrets)).toEqual(['Note 7788', 'kept.example', 'Open text 1234', 'Kept 9900']);
    const json = JSON.parse(run('qpdf', ['--json=2', '--json-key=pages', '--json-key=acroform', '--json-key=qpdf', path]));
    const [picture] = json.pages[0].images;
    expect(json.pages[0].images).toHaveLength(1);
    expect((picture.width / A4[0]) * 72).toBeCloseTo(300, 0);
    expect(json.acroform.fields.map((field: { fullname: string }) => field.fullname)).toEqual(['open']);
    const objects = json.qpdf[1] as Record<string, { value: Record<string, unknown> }>;
    const annots = (objects[`obj:${json.pages[0].object}`].value['/Annots'] ?? []) as string[];
    expect(annots.map((ref) => objects[`obj:${ref}`].value['/Subtype']).sort()).toEqual(['/Link', '/Square', '/Text']);

    // Poppler at 72 dpi, one pixel a point: A4 fills the frame at about 0.992 units a point.
    const shown = renderGrey(path);
    const px = (units: number) => units / (600 / A4[0]);
    const inBox = (b: RedactBox, test: (grey: number) => boolean) => {
      const values: number[] = [];
      for (let x = px(b.x) + 2; x < px(b.x + b.width) - 2; x++) values.push(shown.at(x, px(b.y + b.height / 2)));
      return values.some(test);
    };
    const [black, white, red] = boxes;
    expect(shown.at(px(black.x + 5), px(black.y + 5))).toBe(0);
    expect(inBox(black, (grey) => grey > 0)).toBe(false);
    // The white box has black text across its middle, the red one white text on red.
    expect(shown.at(px(white.x + 3), px(white.y + 3))).toBe(255);
    expect(inBox(white, (grey) => grey < 100)).toBe(true);
    expect(shown.at(px(red.x + 3), px(red.y + 3))).toBeCloseTo(82, -1);
    expect(inBox(red, (grey) => grey > 200)).toBe(true);
    // The grey square is drawn by its own appearance, not burned into the picture as well.
    const square = [470, A4[1] - 320] as const;
    expect(shown.at(...square)).toBeCloseTo(127, -1);
    expect(renderGrey(path, 1, ['-hide-annotations']).at(...square)).toBe(255);
  });

  // Page 1's picture is drawn at 100..200 by 500..600 points: frame units 99.2..198.4 by 240..339.2 on A4.
  const overPicture = box({ x: 90, y: 230, width: 120, height: 120 });
  const overHalf = box({ x: 150, y: 230, width: 100, height: 120 });
  it.each([
    ['inherited by both pages', 'inherited', false],
    ['of each page, listing both pictures', 'listed', false],
    ['holding a form that draws the picture', 'form', false],
    ["inherited, with page 2 drawing page 1's picture too", 'drawn twice', true],
  ] as Array<[string, Layout, boolean]>)('with resources %s, page 1\'s picture leaves the file unless page 2 draws it', async (_, layout, stays) => {
    const source = await makeSharedPictures(layout);
    const before = writeTemp(source);
    // The source holds both pictures, so their absence below means something.
    expect([md5(samples(1)), md5(samples(2))].filter((digest) => streamDigests(before).has(digest))).toHaveLength(2);
    // A box over the whole picture takes it out of the page's drawing; one over half of it leaves a copy with that half cleared.
    for (const [cover, pictured] of [[overPicture, 0], [overHalf, 1]] as const) {
      const path = writeTemp(await redactPdf(source, [cover], pictures));
      qpdfCheck(path);
      const digests = streamDigests(path);
      expect([digests.has(md5(samples(1))), digests.has(md5(samples(2)))]).toEqual([stays, true]);
      // qpdf lists the pictures a page draws itself, not those inside its forms.
      expect(JSON.parse(run('qpdf', ['--json=2', '--json-key=pages', path])).pages[0].images).toHaveLength(layout === 'form' ? 0 : pictured);
      // Page 2 looks as it did.
      const [old, now] = [renderGrey(before, 2), renderGrey(path, 2)];
      const differing = [];
      for (let y = 0; y < old.height; y += 3) for (let x = 0; x < old.width; x += 3) if (old.at(x, y) !== now.at(x, y)) differing.push([x, y]);
      expect(differing).toEqual([]);
      expect(pageTexts(path)[1]).toBe('Open text 1234');
    }
  });

  it('when a page painted with shared tiles becomes a picture, a tile that writes leaves the file; a hatching tile, paint like a colour, stays; the other page is as it was', async () => {
    const source = await makeSharedPatterns();
    const before = writeTemp(source);
    expect(secretsInFile(before, ['Tile 4455', 'Open text 1234'])).toEqual(['Tile 4455', 'Open text 1234']);
    // Over part of the JPEG, which cannot be cut: page 1 becomes its picture.
    const path = writeTemp(await redactPdf(source, [overA4(350, 280, 380, 380)], pictures));
    qpdfCheck(path);
    expect(JSON.parse(run('qpdf', ['--json=2', '--json-key=pages', path])).pages[0].images).toHaveLength(1);
    expect(secretsInFile(path, ['Tile 4455', 'Open text 1234'])).toEqual(['Open text 1234']);
    expect(streamDigests(path).has(md5(new TextEncoder().encode(HATCH)))).toBe(true);
    const [old, now] = [renderGrey(before, 2), renderGrey(path, 2)];
    const differing = [];
    for (let y = 0; y < old.height; y += 3) for (let x = 0; x < old.width; x += 3) if (old.at(x, y) !== now.at(x, y)) differing.push([x, y]);
    expect(differing).toEqual([]);
    expect(pageTexts(path)[1]).toBe('Open text 1234');
  });

  it('leaves a document whose boxes all lie on missing pages as it was, page for page', async () => {
    const source = await makeLoadedPages();
    const path = writeTemp(await redactPdf(source, [box({ pageIndex: 5 })], pictures));
    expect(pageTexts(path)).toEqual(pageTexts(writeTemp(source)));
    expect(pdfInfo(path).Producer).toBe('Brannock');
  });

  it.each([
    ['an overlay text the default font cannot encode', () => makePages([{ size: A4 }]), 'Ελληνικά'],
    ['a damaged source', async () => new TextEncoder().encode('%PDF-1.7 cut'), ''],
    ['an encrypted source', async () => {
      const plain = writeTemp(await makePages([{ size: A4 }]));
      const locked = writeTemp(new Uint8Array(), 'locked.pdf');
      run('qpdf', ['--encrypt', 'user', 'owner', '256', '--', plain, locked]);
      return new Uint8Array(readFileSync(locked));
    }, ''],
  ])('rejects %s', async (_, make, overlayText) => {
    await expect(redactPdf(await make(), [box({ config: { fillColor: '#000000', overlayText } })], pictures)).rejects.toThrow();
  });
});
