import { describe, expect, it } from 'vitest';
import { fittingScale, isEncodedImage } from './pageImage';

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
