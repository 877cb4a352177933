import { PDFDocument, PDFName, PDFString, degrees, StandardFonts } from 'pdf-lib';
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { nodeSurfaces, openInNode } from '../../testing/pdfjsNode';
import { pageGeometry, pageTexts } from '../../testing/testReaders';
import { boxOnShownPage, FRAME_HEIGHT, overlayPlacement, pictureFit, redactPdf, type RedactBox, type RedactEnvironment } from './redactEngine';
import { A4, LETTER, makeImage, pdfInfo, qpdfCheck, renderGrey, run, trace, writeTemp } from '../../testing/watermarkTestSupport';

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

describe('where a box lands on the shown page', () => {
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

/** One page per set-up, each with a line of text; the set-up may turn or crop the page. */
async function makePages(setups: Array<{ size: [number, number]; rotate?: number; crop?: [number, number, number, number] }>) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (const { size, rotate, crop } of setups) {
    const page = doc.addPage(size);
    page.drawText('Account 99887766', { x: 120, y: size[1] / 2, size: 14, font });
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

/** Page 1 (A4) holds text, a picture, a filled-in field and a note the structure tree points at; page 2 (letter) text and a field. */
async function makeLoadedPages() {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const [first, second] = [doc.addPage(A4), doc.addPage(LETTER)];
  first.drawText('Account 99887766', { x: 100, y: 600, size: 14, font });
  first.drawImage(await doc.embedPng(await makeImage(120, 60, 'png')), { x: 300, y: 300, width: 120, height: 60 });
  const form = doc.getForm();
  const secret = form.createTextField('secret');
  secret.setText('Field 5544');
  secret.addToPage(first, { x: 100, y: 200, width: 200, height: 24, font });
  const note = doc.context.register(
    doc.context.obj({ Type: 'Annot', Subtype: 'Text', Rect: [400, 700, 420, 720], Contents: PDFString.of('Note 7788') }),
  );
  first.node.addAnnot(note);
  const element = doc.context.obj({ Type: 'StructElem', S: 'Annot', K: doc.context.obj({ Type: 'OBJR', Obj: note }) });
  doc.catalog.set(PDFName.of('StructTreeRoot'), doc.context.obj({ Type: 'StructTreeRoot', K: element }));
  second.drawText('Open text 1234', { x: 60, y: 400, size: 14, font });
  const open = form.createTextField('open');
  open.setText('Kept 9900');
  open.addToPage(second, { x: 60, y: 200, width: 200, height: 24, font });
  return doc.save();
}

describe('redactPdf, judged by poppler, mupdf and qpdf', () => {
  it.each([
    ['an A4 page', { size: A4 }],
    ['a letter page', { size: LETTER }],
    ['a landscape page', { size: [842, 595] as [number, number] }],
    ['a page turned 90', { size: A4, rotate: 90 }],
    ['a page turned 270', { size: LETTER, rotate: 270 }],
    ['a cropped page', { size: LETTER, crop: [50, 100, 400, 500] as [number, number, number, number] }],
  ])('on %s the box covers what was under it as the page is shown, and the text is gone', async (_, setup) => {
    const source = await makePages([setup]);
    const path = writeTemp(await redactPdf(source, [box({ x: 150, y: 300, width: 200, height: 120 })], pictures));
    qpdfCheck(path);
    expect(pageGeometry(path)).toEqual(pageGeometry(writeTemp(source)));
    expect(pageTexts(path)).toEqual(['']);
    const shown = renderGrey(path);
    const at = shownPoint(setup);
    // poppler draws the page as shown, one pixel a point: the box's middle and its inner corners are black.
    for (const [fx, fy] of [[250, 360], [153, 303], [347, 417]]) expect(shown.at(...at(fx, fy)), `at ${fx},${fy}`).toBe(0);
    // Just outside the box the page is white (the picture, scaled down, may lose a shade).
    expect(shown.at(...at(140, 290))).toBeGreaterThan(250);
  });

  it('turns a page with boxes into a 150 dpi picture of it, boxes in their own styles burned in; other pages stay', async () => {
    const boxes = [
      box({ x: 80, y: 180, width: 250, height: 60 }), // over "Account 99887766"
      box({ id: 'c', y: 390, config: { fillColor: '#FFFFFF', overlayText: 'REDACTED' } }),
      box({ id: 'd', y: 600, config: { fillColor: '#b12a27', overlayText: 'X' } }),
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
    // Nothing of page 1 is left anywhere in the file; page 2's text and field are, which shows the search finds them.
    expect(secretsInFile(path, ['Account 99887766', 'Field 5544', 'Note 7788', 'Open text 1234', 'Kept 9900'])).toEqual(['Open text 1234', 'Kept 9900']);
    const json = JSON.parse(run('qpdf', ['--json=2', '--json-key=pages', '--json-key=acroform', path]));
    const [picture] = json.pages[0].images;
    expect(json.pages[0].images).toHaveLength(1);
    expect((picture.width / A4[0]) * 72).toBeCloseTo(150, 0);
    expect(json.acroform.fields.map((field: { fullname: string }) => field.fullname)).toEqual(['open']);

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
