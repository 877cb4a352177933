import { degrees, PDFDocument, StandardFonts } from 'pdf-lib';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { hexColor } from '../../shared/colors';
import { initialWatermarkConfig, previewScale, stampCentre, stampTextSize, watermarkPdf, type WatermarkConfig } from './watermarkEngine';
import { installedFontFiles } from '../../testing/fontTestSupport';
import { A4, LETTER, listedFonts, makeImage, makePdf, pageText, pdfInfo, qpdfCheck, renderGrey, trace, wordBoxes, writeTemp } from '../../testing/watermarkTestSupport';

const config = (changes: Partial<WatermarkConfig> = {}): WatermarkConfig => ({ ...initialWatermarkConfig(), ...changes });

// The preview's 40 pixels on an 800 pixel wide A4 page: 29.76 points, bold.
let boldWidth: (text: string, size: number) => number;
beforeAll(async () => {
  const font = await (await PDFDocument.create()).embedFont(StandardFonts.HelveticaBold);
  boldWidth = (text, size) => font.widthOfTextAtSize(text, size);
});

describe('placement', () => {
  it.each([
    [0, 61.2 + 100, 792 - 79.2 - 50],
    [1, 306, 792 - 79.2 - 50],
    [2, 550.8 - 100, 792 - 79.2 - 50],
    [3, 61.2 + 100, 396],
    [4, 306, 396],
    [5, 550.8 - 100, 396],
    [6, 61.2 + 100, 79.2 + 50],
    [7, 306, 79.2 + 50],
    [8, 550.8 - 100, 79.2 + 50],
  ])('position %i centres a 200 by 100 box at (%d, %d) on a letter page, its edges 10 %% in', (position, x, y) => {
    const centre = stampCentre(position, { width: 612, height: 792 }, { width: 200, height: 100 });
    expect(centre.x).toBeCloseTo(x, 6);
    expect(centre.y).toBeCloseTo(y, 6);
  });

  it.each([
    ['a letter page', LETTER, 800],
    ['a landscape page', [842, 595] as [number, number], 800],
    // Taller than the preview's frame: drawn as high as the frame, narrower.
    ['a tall page', [300, 900] as [number, number], (800 * 1.414 * 300) / 900],
  ])('on %s the preview draws the page as wide as it says, and the text size follows', (_, [width, height], pixels) => {
    expect(previewScale({ width, height })).toBeCloseTo(width / pixels, 6);
    expect(stampTextSize({ width, height })).toBeCloseTo((40 * width) / pixels, 6);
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

  it('draws the initial setting on every page at its centre, turned about it, in the bold face at the preview\'s size', async () => {
    const path = writeTemp(await watermarkPdf(source, config({ color: '#000000', opacity: 100 }), null));
    qpdfCheck(path);
    const stamps = trace(path).texts.filter((span) => span.text === 'CONFIDENTIAL');
    expect(stamps.map((s) => s.page)).toEqual([1, 2, 3]);
    [A4, LETTER, [300, 200]].forEach(([width, height], i) => {
      const stamp = stamps[i];
      expect(stamp.font).toBe('Helvetica-Bold');
      const size = stampTextSize({ width, height });
      // -45 (counter-clockwise as seen): the text rises to the upper right.
      const r = size * Math.SQRT1_2;
      stamp.trm.forEach((value, k) => expect(value).toBeCloseTo([r, r, -r, r][k], 3));
      // Half the text along its baseline from the start, and a little up, is the page's centre.
      const along = boldWidth('CONFIDENTIAL', size) / 2;
      const up = size * (0.718 - 0.925 / 2);
      expect(stamp.x + (along - up) * Math.SQRT1_2).toBeCloseTo(width / 2, 1);
      expect(stamp.y + (along + up) * Math.SQRT1_2).toBeCloseTo(height / 2, 1);
    });
    expect(pageText(path, 2)).toContain('Body text 2');
    expect(pdfInfo(path)).toMatchObject({ Creator: 'Brannock', Producer: 'Brannock', Pages: '3' });
  });

  it.each([
    ['TimesRoman', 'Times-Bold', 0, [1, 0, 0, 1]],
    ['Courier', 'Courier-Bold', 180, [-1, 0, 0, -1]],
    ['Anything', 'Helvetica-Bold', 90, [0, -1, 1, 0]],
  ])('font %s draws in %s; a rotation of %i gives the matrix %j times the size', async (font, drawn, rotation, trm) => {
    const path = writeTemp(await watermarkPdf(source, config({ font, rotation, text: 'Draft' }), null));
    const [stamp] = trace(path).texts.filter((span) => span.text === 'Draft');
    expect(stamp.font).toBe(drawn);
    stamp.trm.forEach((value, k) => expect(value).toBeCloseTo(trm[k] * stampTextSize({ width: A4[0], height: A4[1] }), 3));
  });

  it.each(['png', 'jpeg'] as const)('stamps a 200 by 100 %s at scale 1.5 as the preview shows it, centred', async (format) => {
    const image = { path: `/pictures/logo.${format === 'png' ? 'PNG' : 'jpg'}`, bytes: await makeImage(200, 100, format) };
    const out = await watermarkPdf(await makePdf([LETTER, A4]), config({ type: 'image', imageScale: 1.5, rotation: 0, opacity: 50 }), image);
    const path = writeTemp(out);
    qpdfCheck(path);
    const { images, texts } = trace(path);
    expect(texts.some((span) => span.text === 'CONFIDENTIAL')).toBe(false);
    expect(images).toHaveLength(2);
    // mupdf gives the image's top-left corner in top-down page space.
    const [letter, a4] = images;
    const k = previewScale({ width: 612, height: 792 });
    [300 * k, 0, 0, 150 * k, 306 - 150 * k, 396 - 75 * k].forEach((value, i) => expect(letter.transform[i]).toBeCloseTo(value, 2));
    expect(a4.transform[4]).toBeCloseTo(A4[0] / 2 - 150 * previewScale({ width: A4[0], height: A4[1] }), 2);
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

  it('rejects a damaged source', async () => {
    await expect(watermarkPdf(new TextEncoder().encode('%PDF-1.7 not really'), config(), null)).rejects.toThrow();
  });

  it('keeps a creation date the source had', async () => {
    const doc = await PDFDocument.create();
    doc.addPage();
    doc.setCreationDate(new Date('2020-01-02T03:04:05Z'));
    const path = writeTemp(await watermarkPdf(await doc.save(), config(), null));
    expect(pdfInfo(path).CreationDate).toMatch(/^2020-01-02T03:04:05/);
  });
});

describe('texts the standard fonts cannot encode, judged by poppler and mupdf', () => {
  const fonts = installedFontFiles();
  let source: Uint8Array;
  beforeAll(async () => {
    source = await makePdf([A4, LETTER]);
  });

  it.each([
    ['Черновик', ['DejaVuSans']],
    ['草稿', ['DroidSansFallback']],
    ['Ελληνικά', ['DejaVuSans']],
    ['Черновик 草稿', ['DejaVuSans', 'DroidSansFallback']],
  ])('draws "%s" level at the centre in an embedded subset of %j, found by pdftotext', async (text, names) => {
    const path = writeTemp(await watermarkPdf(source, config({ text, rotation: 0, color: '#000000', opacity: 100 }), null, fonts));
    qpdfCheck(path);
    expect(pageText(path, 2).replace(/\s+/g, ' ')).toContain(text);
    const listed = listedFonts(path).filter((font) => font.type === 'CID TrueType');
    expect(listed.map((font) => font.name).sort()).toEqual(names);
    expect(listed.every((font) => font.embedded)).toBe(true);
    // Glyphs are drawn (not blanks), about as wide as the text, centred on the page.
    const ink = inkBox(writeTemp(await watermarkPdf(await shapedPages([{ size: A4 }]), config({ text, rotation: 0, color: '#000000', opacity: 100 }), null, fonts)));
    const size = stampTextSize({ width: A4[0], height: A4[1] });
    expect(ink.right - ink.left).toBeGreaterThan(size * [...text].length * 0.45);
    expect(Math.abs((ink.left + ink.right) / 2 - A4[0] / 2)).toBeLessThan(size * 0.3);
    expect(Math.abs((ink.top + ink.bottom) / 2 - A4[1] / 2)).toBeLessThan(size * 0.3);
    // The chosen standard font is no longer what draws it.
    expect(trace(path).texts.filter((span) => span.page === 1).map((span) => span.font)).not.toContain('Helvetica-Bold');
  });

  it('keeps a text the standard fonts can encode in the chosen standard font', async () => {
    const path = writeTemp(await watermarkPdf(source, config({ text: 'Entwurf – Größe', font: 'Courier' }), null, fonts));
    const spans = trace(path).texts.filter((span) => span.page === 1 && span.font !== 'Helvetica');
    expect(spans.map((span) => [span.font, span.text])).toEqual([['Courier-Bold', 'Entwurf – Größe']]);
    expect(listedFonts(path).some((font) => font.type === 'CID TrueType')).toBe(false);
  });

  it.each([
    ['Entwurf 🦜', '"🦜" (U+1F99C)'],
    ['\ue000', '"\ue000" (U+E000)'],
  ])('refuses "%s", naming the character no bundled font has', async (text, named) => {
    await expect(watermarkPdf(source, config({ text }), null, fonts)).rejects.toThrow(`the text has the character ${named}, which none of the program's fonts can draw`);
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

    const near = (value: number, expected: number) => expect(Math.abs(value - expected), `${value} against ${expected}`).toBeLessThanOrEqual(1.5);
    // The black half: 50 by 40 preview pixels, at the picture's left as seen.
    const topLeft = await stamp(0);
    const { pageWidth: w, pageHeight: h } = topLeft;
    const k = previewScale({ width: w, height: h });
    [topLeft.left, topLeft.top, topLeft.right, topLeft.bottom].forEach((value, i) => near(value, [0.1 * w, 0.1 * h, 0.1 * w + 50 * k, 0.1 * h + 40 * k][i]));
    const bottomRight = await stamp(8);
    [bottomRight.left, bottomRight.bottom].forEach((value, i) => near(value, [0.9 * w - 100 * k, 0.9 * h][i]));
    const middle = await stamp(4);
    [middle.left, middle.top].forEach((value, i) => near(value, [w / 2 - 50 * k, h / 2 - 20 * k][i]));

    // Text too reads level from the top left, by poppler's word box on the page as shown: its line centred 10 % in plus half the size.
    const text = writeTemp(await watermarkPdf(source, config({ position: 0, rotation: 0 }), null));
    const [word] = wordBoxes(text, ['-cropbox']);
    const size = stampTextSize({ width: w, height: h });
    near(word.xMin, 0.1 * w);
    near(word.xMax - word.xMin, boldWidth('CONFIDENTIAL', size));
    near((word.yMin + word.yMax) / 2, 0.1 * h + size / 2);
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
