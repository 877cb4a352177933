import { spawnSync } from 'node:child_process';
import { statSync } from 'node:fs';
import { concatTransformationMatrix, degrees, PDFDocument, pushGraphicsState, type PDFPage } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { openInNode } from '../../testing/pdfjsNode';
import { drawTextLayer, placeLine, type OcrLine, type Transform } from './textLayer';
import { installedLayerFonts, read, tempFile } from '../../testing/ocrTestSupport';

const SCALE_2_A4: Transform = [2, 0, 0, -2, 0, 1684];
const word = (text: string, x0: number, y0: number, x1: number, y1: number) => ({ text, bbox: { x0, y0, x1, y1 } });

/** A line of `words` (text, left, right) whose letters stand 30 px above a baseline at `base`. */
function line(words: Array<[string, number, number]>, base: number, slope = 0): OcrLine {
  const boxes = words.map(([text, x0, x1]) => word(text, x0, base + slope * x0 - 30, x1, base + slope * x1 + (/[gjpqy]/.test(text) ? 9 : 0)));
  const x0 = boxes[0].bbox.x0;
  const x1 = boxes.at(-1)!.bbox.x1;
  return { words: boxes, bbox: { x0, y0: base - 30, x1, y1: base + 9 }, baseline: { x0, y0: base + slope * x0, x1, y1: base + slope * x1 }, rowHeight: 40 };
}

describe('placeLine', () => {
  it('sets every word of a line on the baseline with the row height as size, stretched to its box', () => {
    const placed = placeLine(line([['Invoice', 200, 400], ['typography', 420, 700]], 140), SCALE_2_A4);
    expect(placed).toEqual([
      { text: 'Invoice', origin: { x: 100, y: 772 }, advance: { x: 100, y: 0 }, up: { x: 0, y: 20 } },
      // The descenders of "typography" do not lower its baseline.
      { text: 'typography', origin: { x: 210, y: 772 }, advance: { x: 140, y: 0 }, up: { x: 0, y: 20 } },
    ]);
  });

  it('follows a sloping baseline and keeps the size at right angles to it', () => {
    const [placed] = placeLine(line([['tilted', 100, 500]], 200, 0.1), SCALE_2_A4);
    expect(placed.origin.x).toBeCloseTo(50, 6);
    expect(placed.origin.y).toBeCloseTo(842 - 105, 6);
    expect(placed.advance.x).toBeCloseTo(200, 6);
    expect(placed.advance.y).toBeCloseTo(-20, 6);
    expect(Math.hypot(placed.up.x, placed.up.y)).toBeCloseTo(20, 6);
    expect(placed.up.x * placed.advance.x + placed.up.y * placed.advance.y).toBeCloseTo(0, 6);
  });

  it('without a baseline rests the line on where most words end, not on descenders', () => {
    const words = [word('gap', 10, 100, 60, 150), word('on', 70, 110, 100, 140), word('top', 110, 100, 160, 140)];
    const placed = placeLine({ words, bbox: { x0: 10, y0: 100, x1: 160, y1: 150 } }, SCALE_2_A4);
    expect(placed.map((p) => p.origin.y)).toEqual([842 - 70, 842 - 70, 842 - 70]);
    // Size from the letters above the baseline: 40 px are three quarters of the em.
    expect(placed[0].up.y).toBeCloseTo(40 / 0.75 / 2, 6);
  });

  it('leaves out blank words and boxes without width', () => {
    const words = [word('one', 0, 0, 10, 10), word('  ', 10, 0, 20, 10), word('\n', 20, 0, 30, 10), word('flat', 30, 0, 30, 10), word('two', 40, 0, 50, 10)];
    expect(placeLine({ words, bbox: { x0: 0, y0: 0, x1: 50, y1: 10 } }, SCALE_2_A4).map((p) => p.text)).toEqual(['one', 'two']);
  });
});

/** The words poppler reads from page 1 of `path`, with their boxes in points of the shown (cropped) page. */
function popplerWords(path: string) {
  const out = read('pdftotext', ['-bbox', '-cropbox', '-f', '1', '-l', '1', path, '-']);
  return [...out.matchAll(/<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</g)].map((m) => ({
    text: m[5],
    xMin: Number(m[1]),
    yMin: Number(m[2]),
    xMax: Number(m[3]),
    yMax: Number(m[4]),
  }));
}

/** Draws `lines` (boxes given as fractions of the picture) over the page made by `shape`, as a run does. */
async function layered(shape: (page: PDFPage) => void, lines: Array<{ words: Array<[string, number, number]>; base: number }>) {
  const source = await PDFDocument.create();
  shape(source.addPage([595, 842]));
  const bytes = await source.save();
  // Measured as a run measures it: the renderer's picture of the page at scale 2.
  const pdf = await openInNode(bytes);
  const viewport = (await pdf.getPage(1)).getViewport({ scale: 2 });
  const target = await PDFDocument.load(bytes);
  const inPixels = lines.map(({ words, base }) =>
    line(words.map(([text, x0, x1]) => [text, x0 * viewport.width, x1 * viewport.width]), base * viewport.height),
  );
  await drawTextLayer(target.getPage(0), inPixels, viewport.transform as unknown as Transform, installedLayerFonts(target));
  const path = tempFile('layered.pdf', await target.save());
  return { path, inPixels };
}

const SAMPLE = [
  { words: [['two', 0.1, 0.2], ['geography', 0.22, 0.45], ['questions', 0.47, 0.7]] as Array<[string, number, number]>, base: 0.2 },
  { words: [['quietly', 0.1, 0.3], ['answered', 0.32, 0.55]] as Array<[string, number, number]>, base: 0.5 },
];

describe('drawTextLayer', () => {
  it.each([
    ['an upright page', () => {}],
    ['a page turned a quarter', (page: PDFPage) => page.setRotation(degrees(90))],
    ['a page turned three quarters and cropped', (page: PDFPage) => (page.setRotation(degrees(270)), page.setCropBox(40, 70, 500, 700))],
    ['a cropped page', (page: PDFPage) => page.setCropBox(50, 60, 400, 600)],
    ['a page whose media box does not start at 0', (page: PDFPage) => page.setMediaBox(100, 200, 595, 842)],
    ['a page whose content leaves a transform behind', (page: PDFPage) => page.pushOperators(pushGraphicsState(), concatTransformationMatrix(0.5, 0, 0, 0.5, 30, 30))],
  ])('puts each word where the picture shows it on %s, lines in order', async (_, shape) => {
    const { path, inPixels } = await layered(shape, SAMPLE);
    const found = popplerWords(path);
    const expected = inPixels.flatMap((l) => l.words.map((w) => ({ text: w.text, bbox: w.bbox, base: l.baseline!.y0 })));
    expect(found.map((w) => w.text)).toEqual(expected.map((w) => w.text));
    found.forEach((w, i) => {
      const { bbox, base } = expected[i];
      expect(w.xMin).toBeCloseTo(bbox.x0 / 2, 0);
      expect(w.xMax).toBeCloseTo(bbox.x1 / 2, 0);
      expect(w.yMin).toBeLessThan(base / 2);
      expect(w.yMax).toBeGreaterThan(base / 2);
      expect(w.yMax - base / 2).toBeLessThan(8);
    });
    const shownLines = read('pdftotext', ['-cropbox', path, '-']).split('\n').map((text) => text.trim());
    expect(shownLines.filter(Boolean)).toEqual(['two geography questions', 'quietly answered']);
  });

  it.each([
    ['French', ['élève', 'garçon', 'œuvre', 'déjà']],
    ['Russian', ['Съешь', 'ещё', 'этих', 'булок']],
    ['Greek', ['Καλημέρα', 'κόσμε']],
    ['Hindi, in the order it was written', ['हिन्दी', 'किताब']],
    ['Chinese', ['简体中文', '繁體中文']],
    ['Japanese', ['ひらがな', 'カタカナ']],
    ['Korean', ['한국어', '문서']],
    ['Thai', ['ภาษาไทย']],
    ['Amharic', ['አማርኛ']],
  ])('keeps %s text readable', async (_, texts) => {
    const words: Array<[string, number, number]> = texts.map((text, i) => [text, 0.1 + i * 0.2, 0.28 + i * 0.2]);
    const { path } = await layered(() => {}, [{ words, base: 0.3 }]);
    expect(popplerWords(path).map((w) => w.text)).toEqual(texts);
  });

  it('draws nothing visible and embeds only the fonts the words need', async () => {
    const { path } = await layered(() => {}, [{ words: [['Visible', 0.1, 0.4], ['Привет', 0.5, 0.8]], base: 0.3 }]);
    const pgm = spawnSync('pdftoppm', ['-r', '20', '-gray', path], { maxBuffer: 1 << 24 }).stdout as Buffer;
    const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.subarray(0, 32).toString('latin1'))!;
    const pixels = pgm.subarray(header[0].length);
    expect(pixels.length).toBe(Number(header[1]) * Number(header[2]));
    expect(pixels.every((value) => value === 255)).toBe(true);
    const fonts = read('pdffonts', [path]).split('\n').slice(2).filter(Boolean);
    expect(fonts).toHaveLength(1);
    expect(fonts[0]).toMatch(/^DejaVuSans\S*\s+CID TrueType\s+Identity-H\s+yes\s+\w+\s+yes/);
    // A subset: the whole font is 0.7 MB.
    expect(statSync(path).size).toBeLessThan(40_000);
  });
});
