import { PDFDocument } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { nodeSurfaces, openInNode } from '../testing/pdfjsNode';
import { fittingScale, isEncodedImage, pageImages, type DrawingSurfaces } from './pageImage';

describe('fittingScale', () => {
  it.each([
    ['a page that fits keeps its scale', 612, 792, 2, 16384 * 16384],
    ['a 5000 pt page at scale 4 is brought under the canvas limit', 5000, 5000, 4, 16384 * 16384],
    ['a long strip', 100, 14400, 4, 1000 * 1000],
    ['a limit just under the drawing', 612, 792, 1, 612 * 792 - 1],
  ])('%s', (_case, width, height, scale, maxPixels) => {
    const fit = fittingScale(width, height, scale, maxPixels);
    const pixels = Math.floor(width * fit) * Math.floor(height * fit);
    expect(pixels).toBeLessThanOrEqual(maxPixels);
    if (Math.floor(width * scale) * Math.floor(height * scale) <= maxPixels) expect(fit).toBe(scale);
    // As large as fits: one percent more would not.
    else expect(Math.floor(width * fit * 1.01) * Math.floor(height * fit * 1.01)).toBeGreaterThan(maxPixels);
  });
});

describe('isEncodedImage', () => {
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  it.each([
    ['a PNG', [...png, 0], 'image/png', true],
    ['the PNG signature alone', png, 'image/png', false],
    ['nothing', [], 'image/png', false],
    ['a JPEG asked as PNG', [0xff, 0xd8, 0xff, 0xe0], 'image/png', false],
    ['a JPEG', [0xff, 0xd8, 0xff, 0xe0], 'image/jpeg', true],
    ['an empty data URL', [...new TextEncoder().encode('data:,')], 'image/jpeg', false],
  ] as const)('%s: %s', (_case, bytes, type, expected) => {
    expect(isEncodedImage(new Uint8Array(bytes), type)).toBe(expected);
  });
});

describe('pageImages', () => {
  it('gives the pages in order though their encodings end in any order, drawing on while earlier pages encode', async () => {
    const made = await PDFDocument.create();
    for (let i = 0; i < 4; i++) made.addPage([50 + i * 10, 40]);
    const doc = await openInNode(await made.save());
    const seen: string[] = [];
    let encodes = 0;
    // The first page encodes slowest, the last fastest.
    const surfaces: DrawingSurfaces<unknown> = {
      ...nodeSurfaces,
      encode: async (canvas, type, quality) => {
        const n = ++encodes;
        await new Promise((resolve) => setTimeout(resolve, (5 - n) * 30));
        seen.push(`encoded ${n}`);
        return (nodeSurfaces as DrawingSurfaces<unknown>).encode(canvas, type, quality);
      },
    };
    const widths: Array<[number, number]> = [];
    for await (const { pageNumber, image } of pageImages(doc, [1, 2, 3, 4], { scale: 1, type: 'image/png' }, surfaces, (n) => seen.push(`draw ${n}`))) {
      widths.push([pageNumber, image!.width]);
      seen.push(`took ${pageNumber}`);
    }
    expect(widths).toEqual([[1, 50], [2, 60], [3, 70], [4, 80]]);
    expect(seen.indexOf('draw 2')).toBeLessThan(seen.indexOf('encoded 1'));
    expect(seen.filter((line) => line.startsWith('took'))).toEqual(['took 1', 'took 2', 'took 3', 'took 4']);
  });

  it('stops at the first page whose encoding is no image, after the pages before it', async () => {
    const made = await PDFDocument.create();
    for (let i = 0; i < 3; i++) made.addPage([40, 40]);
    const doc = await openInNode(await made.save());
    let encodes = 0;
    const surfaces: DrawingSurfaces<unknown> = {
      ...nodeSurfaces,
      encode: async (canvas, type, quality) => (++encodes === 2 ? new Uint8Array() : (nodeSurfaces as DrawingSurfaces<unknown>).encode(canvas, type, quality)),
    };
    const taken: number[] = [];
    const run = async () => {
      for await (const { pageNumber } of pageImages(doc, [1, 2, 3], { scale: 1, type: 'image/png' }, surfaces)) taken.push(pageNumber);
    };
    await expect(run()).rejects.toThrow('Page 2 could not be encoded as PNG');
    expect(taken).toEqual([1]);
  });
});
