import { spawnSync } from 'node:child_process';
import { PDFDocument } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { drawTextLayer, placeWords, type OcrWord } from './textLayer';
import { read, tempFile } from '../../testing/ocrTestSupport';

const A4 = { width: 595, height: 842 };
const A4_AT_SCALE_2 = { width: 1190, height: 1684 };
const word = (text: string, x0: number, y0: number, x1: number, y1: number): OcrWord => ({ text, bbox: { x0, y0, x1, y1 } });

describe('placeWords', () => {
  it('puts the baseline on the box bottom with four fifths of the box height as size', () => {
    expect(placeWords([word('Invoice', 200, 100, 400, 140)], A4, A4_AT_SCALE_2)).toEqual([{ text: 'Invoice', x: 100, y: 772, size: 16 }]);
  });

  it.each([
    ['landscape page, uneven scales', { width: 842, height: 595 }, { width: 1684, height: 1190 }, word('a', 84, 119, 90, 238), { x: 42, y: 476, size: 47.6 }],
    ['picture finer than two pixels per point', A4, { width: 2380, height: 3368 }, word('b', 400, 3368 - 80, 420, 3368), { x: 100, y: 0, size: 16 }],
  ])('scales by page over picture: %s', (_, page, viewport, input, expected) => {
    const [placed] = placeWords([input], page, viewport);
    expect(placed.x).toBeCloseTo(expected.x, 6);
    expect(placed.y).toBeCloseTo(expected.y, 6);
    expect(placed.size).toBeCloseTo(expected.size, 6);
  });

  it('skips words of white space only and keeps the others in order', () => {
    const words = [word('one', 0, 0, 10, 10), word('  ', 0, 0, 10, 10), word('\n\t', 0, 0, 1, 1), word('two', 20, 0, 30, 10)];
    expect(placeWords(words, A4, A4_AT_SCALE_2).map((placed) => placed.text)).toEqual(['one', 'two']);
  });
});

describe('drawTextLayer', () => {
  async function layered(words: OcrWord[]) {
    const doc = await PDFDocument.create();
    drawTextLayer(doc.addPage([A4.width, A4.height]), words, A4_AT_SCALE_2);
    return tempFile('layered.pdf', await doc.save());
  }

  it('writes words that poppler finds where the picture had them, yet draws nothing visible', async () => {
    const path = await layered([word('Quarterly', 200, 100, 420, 140), word('Report', 440, 100, 600, 140)]);
    const boxes = [...read('pdftotext', ['-bbox', path, '-']).matchAll(/<word xMin="([\d.]+)" yMin="[\d.]+" xMax="[\d.]+" yMax="([\d.]+)">(\w+)</g)];
    expect(boxes.map((m) => m[3])).toEqual(['Quarterly', 'Report']);
    expect(Number(boxes[0][1])).toBeCloseTo(100, 0);
    expect(Number(boxes[1][1])).toBeCloseTo(220, 0);
    // poppler's box bottom includes the descent below the baseline at y 842 - 70 from the bottom
    expect(Number(boxes[0][2])).toBeGreaterThan(70);
    expect(Number(boxes[0][2])).toBeLessThan(76);

    const pgm = spawnSync('pdftoppm', ['-r', '20', '-gray', path], { maxBuffer: 1 << 24 }).stdout as Buffer;
    const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(pgm.subarray(0, 32).toString('latin1'))!;
    const pixels = pgm.subarray(header[0].length);
    expect(pixels.length).toBe(Number(header[1]) * Number(header[2]));
    expect(pixels.every((value) => value === 255)).toBe(true);
  });

  it('refuses a character outside WinAnsi, naming it', async () => {
    const doc = await PDFDocument.create();
    const page = doc.addPage([A4.width, A4.height]);
    expect(() => drawTextLayer(page, [word('Łódź', 0, 0, 50, 20)], A4_AT_SCALE_2)).toThrow(/WinAnsi cannot encode "Ł" \(0x0141\)/);
  });

});
