import { degrees, PDFDocument } from 'pdf-lib';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { hexColor } from '../../shared/colors';
import { initialWatermarkConfig, stampOrigin, watermarkPdf, type WatermarkConfig } from './watermarkEngine';
import { A4, LETTER, makeImage, makePdf, pageText, pdfInfo, qpdfCheck, renderGrey, trace, wordBoxes, writeTemp } from '../../testing/watermarkTestSupport';

const config = (changes: Partial<WatermarkConfig> = {}): WatermarkConfig => ({ ...initialWatermarkConfig(), ...changes });

// Helvetica at 50: "CONFIDENTIAL" is 366.7 wide, ascender 718 less descender -207 gives 46.25.
const TEXT_W = 366.7;
const TEXT_H = 46.25;

describe('placement', () => {
  it.each([
    [0, 50, 792 - 50 - 100],
    [1, 612 / 2 - 100, 792 - 50 - 100],
    [2, 612 - 200 - 50, 792 - 50 - 100],
    [3, 50, 792 / 2 - 50],
    [4, 612 / 2 - 100, 792 / 2 - 50],
    [5, 612 - 200 - 50, 792 / 2 - 50],
    [6, 50, 50],
    [7, 612 / 2 - 100, 50],
    [8, 612 - 200 - 50, 50],
  ])('position %i puts a 200 by 100 box at (%d, %d) on a letter page', (position, x, y) => {
    expect(stampOrigin(position, { width: 612, height: 792 }, { width: 200, height: 100 })).toEqual({ x, y });
  });

  it.each([
    ['#ef4444', [0xef, 0x44, 0x44]],
    ['EF4444', [0xef, 0x44, 0x44]],
    ['#00ff7F', [0, 255, 127]],
    ['#fff', [0, 0, 0]],
    ['red', [0, 0, 0]],
    ['#12345g', [0, 0, 0]],
  ])('colour %s is %j', (text, [r, g, b]) => {
    expect(hexColor(text)).toMatchObject({ red: r / 255, green: g / 255, blue: b / 255 });
  });
});

describe('watermarkPdf, judged by mupdf, poppler and qpdf', () => {
  let source: Uint8Array;
  beforeAll(async () => {
    source = await makePdf([A4, LETTER, [300, 200]]);
  });

  it('draws the initial setting on every page, placed by each page\'s own size, turned about its start', async () => {
    const path = writeTemp(await watermarkPdf(source, config(), null));
    qpdfCheck(path);
    const stamps = trace(path).texts.filter((span) => span.text === 'CONFIDENTIAL');
    expect(stamps.map((s) => s.page)).toEqual([1, 2, 3]);
    [A4, LETTER, [300, 200]].forEach(([width, height], i) => {
      const stamp = stamps[i];
      expect(stamp.font).toBe('Helvetica');
      expect(stamp.x).toBeCloseTo(width / 2 - TEXT_W / 2, 2);
      expect(stamp.y).toBeCloseTo(height / 2 - TEXT_H / 2, 2);
      // -45 (counter-clockwise as seen): the text rises to the upper right.
      const r = 50 * Math.SQRT1_2;
      stamp.trm.forEach((value, k) => expect(value).toBeCloseTo([r, r, -r, r][k], 3));
      expect(stamp.alpha).toBeCloseTo(0.4, 3);
      stamp.color.forEach((value, k) => expect(value).toBeCloseTo([0xef / 255, 0x44 / 255, 0x44 / 255][k], 3));
    });
    expect(pageText(path, 2)).toContain('Body text 2');
    expect(pdfInfo(path)).toMatchObject({ Creator: 'Brannock', Producer: 'Brannock', Pages: '3' });
  });

  it.each([
    ['TimesRoman', 'Times-Roman', 0, [50, 0, 0, 50]],
    ['Courier', 'Courier', 180, [-50, 0, 0, -50]],
    ['Anything', 'Helvetica', 90, [0, -50, 50, 0]],
  ])('font %s draws in %s; a rotation of %i gives the matrix %j', async (font, drawn, rotation, trm) => {
    const path = writeTemp(await watermarkPdf(source, config({ font, rotation, text: 'Draft' }), null));
    const [stamp] = trace(path).texts.filter((span) => span.text === 'Draft');
    expect(stamp.font).toBe(drawn);
    stamp.trm.forEach((value, k) => expect(value).toBeCloseTo(trm[k], 3));
  });

  it.each([
    [0, 50, A4[1] - 50],
    [8, A4[0] - 50, 50],
  ])('at position %i with no turn the text box keeps 50 points from the nearest edges', async (position, edgeX, edgeY) => {
    const path = writeTemp(await watermarkPdf(await makePdf([A4]), config({ position, rotation: 0 }), null));
    const [stamp] = trace(path).texts.filter((span) => span.text === 'CONFIDENTIAL');
    if (position === 0) {
      expect(stamp.x).toBeCloseTo(edgeX, 2);
      expect(stamp.y + TEXT_H).toBeCloseTo(edgeY, 2);
    } else {
      expect(stamp.x + TEXT_W).toBeCloseTo(edgeX, 1);
      expect(stamp.y).toBeCloseTo(edgeY, 2);
    }
  });

  it.each(['png', 'jpeg'] as const)('stamps a 200 by 100 %s at scale 1.5 as 300 by 150 points, centred', async (format) => {
    const image = { path: `/pictures/logo.${format === 'png' ? 'PNG' : 'jpg'}`, bytes: await makeImage(200, 100, format) };
    const out = await watermarkPdf(await makePdf([LETTER, A4]), config({ type: 'image', imageScale: 1.5, rotation: 0, opacity: 50 }), image);
    const path = writeTemp(out);
    qpdfCheck(path);
    const { images, texts } = trace(path);
    expect(texts.some((span) => span.text === 'CONFIDENTIAL')).toBe(false);
    expect(images).toHaveLength(2);
    // mupdf gives the image's top-left corner in top-down page space.
    const [letter, a4] = images;
    [300, 0, 0, 150, 156, 792 - 321 - 150].forEach((value, k) => expect(letter.transform[k]).toBeCloseTo(value, 2));
    expect(a4.transform[4]).toBeCloseTo(A4[0] / 2 - 150, 2);
    expect(letter.alpha).toBeCloseTo(0.5, 3);
  });

  it('goes on without a stamp when the image cannot be embedded, and with the image type and none chosen', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const broken = await watermarkPdf(source, config({ type: 'image' }), { path: '/x.png', bytes: new Uint8Array([1, 2, 3]) });
    expect(error.mock.calls[0][0]).toBe('Failed to load image:');
    const none = await watermarkPdf(source, config({ type: 'image' }), null);
    for (const bytes of [broken, none]) {
      const path = writeTemp(bytes);
      expect(trace(path).images).toHaveLength(0);
      expect(pdfInfo(path).Producer).toBe('Brannock');
    }
    error.mockRestore();
  });

  it.each([
    ['a text the standard fonts cannot encode', () => source, config({ text: 'Ελληνικά' })],
    ['a damaged source', () => new TextEncoder().encode('%PDF-1.7 not really'), config()],
  ])('rejects %s', async (_, bytes, settings) => {
    await expect(watermarkPdf(bytes(), settings, null)).rejects.toThrow();
  });

  it('keeps a creation date the source had', async () => {
    const doc = await PDFDocument.create();
    doc.addPage();
    doc.setCreationDate(new Date('2020-01-02T03:04:05Z'));
    const path = writeTemp(await watermarkPdf(await doc.save(), config(), null));
    expect(pdfInfo(path).CreationDate).toMatch(/^2020-01-02T03:04:05/);
  });
});

/** Blank pages, each turned and cropped as given. */
async function shapedPages(setups: Array<{ size: [number, number]; rotate?: number; crop?: [number, number, number, number] }>) {
  const doc = await PDFDocument.create();
  for (const { size, rotate, crop } of setups) {
    const page = doc.addPage(size);
    if (rotate) page.setRotation(degrees(rotate));
    if (crop) page.setCropBox(...crop);
  }
  return doc.save();
}

/** The box of the dark pixels poppler draws for page 1 as shown, in points from its top left. */
function inkBox(path: string) {
  const shown = renderGrey(path);
  let [left, top, right, bottom] = [Infinity, Infinity, -Infinity, -Infinity];
  for (let y = 0; y < shown.height; y++) {
    for (let x = 0; x < shown.width; x++) {
      if (shown.at(x, y) >= 128) continue;
      [left, top, right, bottom] = [Math.min(left, x), Math.min(top, y), Math.max(right, x + 1), Math.max(bottom, y + 1)];
    }
  }
  return { left, top, right, bottom, pageWidth: shown.width, pageHeight: shown.height };
}

describe('placement on the page as it is shown, judged by poppler', () => {
  // A 100 by 40 picture whose left half is black: its ink shows where the stamp lies and which way it faces.
  let picture: { path: string; bytes: Uint8Array };
  beforeAll(async () => {
    picture = { path: '/stamp.png', bytes: await makeImage(100, 40, 'png') };
  });

  it.each([
    ['an upright page', { size: A4 }],
    ['a page turned 90', { size: A4, rotate: 90 }],
    ['a page turned 180', { size: LETTER, rotate: 180 }],
    ['a page turned 270', { size: LETTER, rotate: 270 }],
    ['a cropped page', { size: LETTER, crop: [80, 120, 460, 500] as [number, number, number, number] }],
    ['a cropped page turned 90', { size: A4, rotate: 90, crop: [40, 60, 500, 700] as [number, number, number, number] }],
  ])('on %s the stamp sits in the named corner or the middle, upright', async (_, setup) => {
    const source = await shapedPages([setup]);
    const stamp = async (position: number) =>
      inkBox(writeTemp(await watermarkPdf(source, config({ type: 'image', position, rotation: 0, opacity: 100 }), picture)));
    const near = (value: number, expected: number) => expect(Math.abs(value - expected), `${value} against ${expected}`).toBeLessThanOrEqual(1);

    // The black half: 50 wide, 40 high, at the picture's left as seen.
    const topLeft = await stamp(0);
    [topLeft.left, topLeft.top, topLeft.right, topLeft.bottom].forEach((value, k) => near(value, [50, 50, 100, 90][k]));
    const bottomRight = await stamp(8);
    const { pageWidth: w, pageHeight: h } = bottomRight;
    [bottomRight.left, bottomRight.bottom].forEach((value, k) => near(value, [w - 150, h - 50][k]));
    const middle = await stamp(4);
    [middle.left, middle.top].forEach((value, k) => near(value, [w / 2 - 50, h / 2 - 20][k]));

    // Text too reads level from the top left, by poppler's word box on the page as shown.
    const text = writeTemp(await watermarkPdf(source, config({ position: 0, rotation: 0 }), null));
    const [word] = wordBoxes(text, ['-cropbox']);
    near(word.xMin, 50);
    near(word.xMax - word.xMin, TEXT_W);
    near(word.yMax - word.yMin, TEXT_H);
    // The box's top lies 50 points down: the baseline at 50 + its height, the descender below it.
    near(word.yMax, 50 + TEXT_H + 10.35);
  });

  it('turns the stamp as seen on a turned page: -45 rises to the upper right', async () => {
    const path = writeTemp(await watermarkPdf(await shapedPages([{ size: A4, rotate: 90 }]), config({ color: '#000000', opacity: 100 }), null));
    const ink = inkBox(path);
    const shown = renderGrey(path);
    // The ink runs from the lower left of its box to the upper right: dark near those corners, not the others.
    const dark = (x: number, y: number) => {
      for (let dy = -6; dy <= 6; dy++) for (let dx = -6; dx <= 6; dx++) if (shown.at(x + dx, y + dy) < 128) return true;
      return false;
    };
    const inset = 12;
    expect([dark(ink.left + inset, ink.bottom - inset), dark(ink.right - inset, ink.top + inset)]).toEqual([true, true]);
    expect([dark(ink.left + inset, ink.top + inset), dark(ink.right - inset, ink.bottom - inset)]).toEqual([false, false]);
  });
});
