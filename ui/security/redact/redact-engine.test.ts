import { PDFDocument, degrees, StandardFonts } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { boxOnPage, FRAME_HEIGHT, overlayPlacement, pictureFit, redactPdf, type PageView, type RedactBox } from './redact-engine';
import { A4, LETTER, pdfInfo, qpdfCheck, renderGrey, trace, wordBoxes, writeTemp } from '../watermark/test-support';

const view = (width: number, height: number, changes: Partial<PageView> = {}): PageView => ({ x: 0, y: 0, width, height, rotation: 0, ...changes });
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

describe('where a box lands on the page', () => {
  it('on a page of the frame\'s own size, frame units are points from the top left', () => {
    const page = view(600, FRAME_HEIGHT);
    expect(boxOnPage(page, box())).toEqual({ x: 100, y: expect.closeTo(598.4, 6), width: 150, height: 50 });
    const text = overlayPlacement(page, box(), 'X');
    expect([text.x, text.y, text.size]).toEqual([expect.closeTo(170.2, 6), expect.closeTo(618.0667, 3), 16]);
  });

  it.each([
    ['A4', view(...A4), 20, 9.92],
    ['A4', view(...A4), 40, 16],
    ['letter', view(...LETTER), 10, 5.1],
  ])('on %s a box %d units high gets text of size about %d', (_, page, height, size) => {
    expect(overlayPlacement(page, box({ height }), 'X').size).toBeCloseTo(size, 2);
  });

  it.each([
    // [page, frame point at the picture's top-left corner, what it is on the page]
    ['letter: below the centring margin', view(...LETTER), [0, (FRAME_HEIGHT - 792 / 1.02) / 2], [0, 792]],
    ['landscape', view(842, 595), [0, (FRAME_HEIGHT - 595 * (600 / 842)) / 2], [0, 595]],
    ['turned 90', view(...A4, { rotation: 90 }), [0, pictureFit(view(...A4, { rotation: 90 })).top], [0, 0]],
    ['turned 180', view(...LETTER, { rotation: 180 }), [0, pictureFit(view(...LETTER)).top], [612, 0]],
    ['turned 270', view(...LETTER, { rotation: 270 }), [0, pictureFit(view(...LETTER, { rotation: 270 })).top], [612, 792]],
    ['cropped', view(300, 424.2, { x: 100, y: 50 }), [0, 0], [100, 474.2]],
  ])('%s', (_, page, [fx, fy], [px, py]) => {
    const rect = boxOnPage(page, { x: fx, y: fy, width: 20, height: 20 });
    const corners = [
      [rect.x, rect.y],
      [rect.x + rect.width, rect.y],
      [rect.x, rect.y + rect.height],
      [rect.x + rect.width, rect.y + rect.height],
    ];
    expect(corners.some(([cx, cy]) => Math.abs(cx - px) < 1e-6 && Math.abs(cy - py) < 1e-6)).toBe(true);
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

describe('redactPdf, judged by poppler, mupdf and qpdf', () => {
  it.each([
    ['an A4 page', { size: A4 }],
    ['a letter page', { size: LETTER }],
    ['a landscape page', { size: [842, 595] as [number, number] }],
    ['a page turned 90', { size: A4, rotate: 90 }],
    ['a page turned 270', { size: LETTER, rotate: 270 }],
    ['a cropped page', { size: LETTER, crop: [50, 100, 400, 500] as [number, number, number, number] }],
  ])('on %s the box covers what was under it as the page is shown', async (_, setup) => {
    const path = writeTemp(await redactPdf(await makePages([setup]), [box({ x: 150, y: 300, width: 200, height: 120 })]));
    qpdfCheck(path);
    const shown = renderGrey(path);
    const at = shownPoint(setup);
    // poppler draws the page as shown, one pixel a point: the box's middle and its inner corners are black.
    for (const [fx, fy] of [[250, 360], [152, 302], [348, 418]]) expect(shown.at(...at(fx, fy)), `at ${fx},${fy}`).toBe(0);
    // Just outside the box the page is white.
    expect(shown.at(...at(140, 290))).toBe(255);
  });

  it('paints each box in its own style over the page, leaving the text beneath in the file', async () => {
    const boxes = [
      box({ y: 390, config: { fillColor: '#FFFFFF', overlayText: 'REDACTED' } }),
      box({ id: 'c', y: 600, config: { fillColor: '#b12a27', overlayText: 'X' } }),
      box({ id: 'd', pageIndex: 1, config: { fillColor: '#000000', overlayText: '' } }),
      box({ id: 'e', pageIndex: 7 }),
    ];
    const source = await makePages([{ size: A4 }, { size: LETTER }]);
    const path = writeTemp(await redactPdf(source, boxes));
    qpdfCheck(path);
    expect(pdfInfo(path)).toMatchObject({ Creator: 'Brannock', Producer: 'Brannock', Pages: '2' });
    const spans = trace(path).texts.filter((span) => span.font === 'Helvetica' && span.text !== 'Account 99887766');
    expect(spans.map((span) => [span.page, span.text, span.color])).toEqual([
      [1, 'REDACTED', [0, 0, 0]],
      [1, 'X', [1, 1, 1]],
    ]);
    // A visual redaction: the covered text is still there for anyone who extracts it.
    expect(wordBoxes(path).filter((word) => word.page === 1).map((word) => word.text)).toEqual(expect.arrayContaining(['Account', '99887766', 'REDACTED']));
  });

  it.each([
    ['an overlay text the default font cannot encode', () => makePages([{ size: A4 }]), 'Ελληνικά'],
    ['a damaged source', async () => new TextEncoder().encode('%PDF-1.7 cut'), ''],
  ])('rejects %s', async (_, make, overlayText) => {
    await expect(redactPdf(await make(), [box({ config: { fillColor: '#000000', overlayText } })])).rejects.toThrow();
  });
});
