import { describe, expect, it } from 'vitest';
import {
  buildTextOverlays,
  coverFor,
  darkestInkColor,
  findSearchHighlights,
  hasSearchQuery,
  isSearchHit,
  sampleArea,
  type PageViewport,
  type SearchConfig,
  type TextRun,
} from './pageGeometry';

// A page 800 points high at `scale`, y flipped as PDF.js does.
const viewportAt = (scale: number): PageViewport => ({
  width: 600 * scale,
  height: 800 * scale,
  scale,
  convertToViewportPoint: (x, y) => [x * scale, (800 - y) * scale],
});
const run = (str: string, transform: number[], width: number, extra: Partial<TextRun> = {}): TextRun => ({
  str,
  transform,
  width,
  height: Math.abs(transform[3]),
  fontName: 'g_d0_f1',
  ...extra,
});
const styles = { g_d0_f1: { fontFamily: 'serif' } };

describe('original-text overlays', () => {
  it.each([
    ['a plain run at scale 1', run('Hello', [20, 0, 0, 20, 100, 700], 50), 1, { left: 100, top: 84, width: 50, height: 20, fontSize: 20 }],
    ['the same run at scale 2', run('Hello', [20, 0, 0, 20, 100, 700], 50), 2, { left: 200, top: 168, width: 100, height: 40, fontSize: 40 }],
    ['the same run at scale 0.5', run('Hello', [20, 0, 0, 20, 100, 700], 50), 0.5, { left: 50, top: 42, width: 25, height: 10, fontSize: 10 }],
    ['one character in a small font: its own box, no minimum', run('x', [6, 0, 0, 6, 10, 10], 3), 1, { width: 3, height: 6, fontSize: 6 }],
    ['a run reported 0 wide: 0.55 x size per character', run('abcdefgh', [20, 0, 0, 20, 0, 400], 0), 1, { width: 8 * 20 * 0.55 }],
    ['a run squeezed sideways: width scaled by its horizontal factor', run('wide', [10, 0, 0, 20, 0, 400], 80), 1, { width: 40, fontSize: 20 }],
    ['a rotated run: size from the longer axis', run('turned', [0, 15, -15, 0, 0, 400], 60), 1, { fontSize: 15, width: 60 }],
    ['a font with its own ascent and descent', run('Tall', [10, 0, 0, 10, 0, 700], 20, { fontName: 'tall' }), 1, { top: 91, height: 12 }],
  ])('%s', (_, item, scale, expected) => {
    const [overlay] = buildTextOverlays([item], { ...styles, tall: { fontFamily: 'serif', ascent: 0.9, descent: -0.3 } }, viewportAt(scale));
    expect(overlay).toMatchObject({ id: 0, str: item.str, ...expected });
  });

  it('keeps the boxes and covers of 10 pt lines 12 pt apart off each other at every zoom', () => {
    const lines = [run('First line', [10, 0, 0, 10, 72, 700], 50), run('Second line', [10, 0, 0, 10, 72, 688], 55)];
    for (const scale of [0.5, 1, 2, 3]) {
      const [upper, lower] = buildTextOverlays(lines, styles, viewportAt(scale));
      expect(upper.top + upper.height).toBeLessThanOrEqual(lower.top);
      const [coverUp, coverDown] = [coverFor(upper, scale), coverFor(lower, scale)];
      expect(coverUp.top + coverUp.height).toBeLessThanOrEqual(coverDown.top + 1e-9);
      // The same cover in page units whatever the zoom.
      expect(coverUp.top).toBeCloseTo(100 - 8 - 1, 6);
      expect(coverUp.height).toBeCloseTo(12, 6);
    }
  });

  it('skips blank runs and markers but counts them in the ids, and falls back to sans-serif', () => {
    const items = [
      run('  ', [12, 0, 0, 12, 0, 0], 5),
      { type: 'beginMarkedContent' },
      run('kept', [12, 0, 0, 12, 0, 0], 30, { fontName: 'unknown' }),
      run('\t\n', [12, 0, 0, 12, 0, 0], 5),
      run('also', [12, 0, 0, 12, 0, 0], 30),
    ];
    const overlays = buildTextOverlays(items, styles, viewportAt(1));
    expect(overlays.map((o) => [o.id, o.str, o.fontFamily])).toEqual([
      [2, 'kept', 'sans-serif'],
      [4, 'also', 'serif'],
    ]);
  });
});

describe('search', () => {
  const config = (query: string, wholeWord = false, matchCase = false): SearchConfig => ({ query, wholeWord, matchCase });

  it.each([
    ['xaby', 'ab', false, false, true],
    ['xaby', 'ab', true, false, false],
    ['xa-ab', 'ab', false, false, true],
    ['xa-ab', 'ab', true, false, true],
    ['one two', 'one two', false, false, true],
    ['one two', 'one two', true, false, false],
    ['Hello World', 'hello', false, false, true],
    ['Hello World', 'hello', false, true, false],
    ['Hello World', 'World', true, true, true],
    ['f(x) = [a]*', '(x)', false, false, true],
    ['f(x) = [a]*', '[a]*', false, false, true],
    ['abc', '.*', false, false, false],
    ['a+b', 'a+b', false, false, true],
  ])('run %j, query %j, whole word %s, match case %s: %s', (str, query, wholeWord, matchCase, hit) => {
    expect(isSearchHit(str, config(query, wholeWord, matchCase))).toBe(hit);
  });

  it.each(['', '   ', '\t'])('the query %j shows nothing', (query) => {
    expect(hasSearchQuery(config(query))).toBe(false);
  });

  it('marks each whole run that holds a hit, on its own; a run without height takes its font size', () => {
    const items = [
      run('total: 42', [10, 0, 0, 10, 50, 700], 45, { height: 12 }),
      run('to', [10, 0, 0, 10, 50, 600], 10),
      run('tal', [10, 0, 0, 10, 60, 600], 15),
      run('subtotal', [14, 0, 0, 14, 80, 500], 40, { height: 0 }),
    ];
    expect(findSearchHighlights(items, config('total'), viewportAt(2), 2)).toEqual([
      { x: 100, y: 200 - 24, w: 90, h: 24 },
      { x: 160, y: 600 - 28, w: 80, h: 28 },
    ]);
  });
});

describe('text colour sampling', () => {
  // A block of pixels, all `fill` unless listed at [x, y].
  function block(width: number, height: number, fill: number[], pixels: Array<[number, number, number[]]> = []) {
    const data = new Uint8ClampedArray(width * height * 4);
    for (let i = 0; i < width * height; i++) data.set(fill, i * 4);
    for (const [x, y, rgba] of pixels) data.set(rgba, (y * width + x) * 4);
    return { data, width, height };
  }
  const WHITE = [255, 255, 255, 255];

  it.each([
    ['white paper', block(4, 3, WHITE), '#000000'],
    ['an empty canvas (transparent)', block(4, 3, [0, 0, 0, 0]), '#000000'],
    ['the darkest text pixel', block(4, 3, WHITE, [[1, 0, [120, 40, 40, 255]], [2, 2, [20, 30, 200, 255]], [3, 1, [90, 90, 90, 255]]]), '#782828'],
    ['half-transparent ink is passed over', block(3, 1, WHITE, [[0, 0, [0, 0, 0, 180]], [1, 0, [200, 0, 0, 181]]]), '#c80000'],
    ['near-white is passed over, 230 is not', block(3, 1, WHITE, [[0, 0, [231, 231, 231, 255]], [1, 0, [230, 240, 240, 255]]]), '#e6f0f0'],
    ['of equal sums the first in reading order', block(3, 2, WHITE, [[2, 0, [0, 10, 0, 255]], [0, 1, [10, 0, 0, 255]]]), '#000a00'],
  ])('%s', (_, pixels, colour) => {
    expect(darkestInkColor(pixels)).toBe(colour);
  });

  it.each([
    ['inside', { left: 10.7, top: 5.2, width: 20.9, height: 8.5 }, { x: 10, y: 5, width: 20, height: 8 }],
    ['past the left and top edges', { left: -3, top: -2, width: 10, height: 10 }, { x: 0, y: 0, width: 10, height: 10 }],
    ['past the right and bottom edges', { left: 95, top: 45, width: 20, height: 20 }, { x: 95, y: 45, width: 5, height: 5 }],
    ['thinner than a pixel', { left: 3, top: 3, width: 0.2, height: 0 }, { x: 3, y: 3, width: 1, height: 1 }],
    ['beyond the canvas', { left: 100, top: 10, width: 5, height: 5 }, null],
  ])('reads the canvas area of a box %s', (_, box, area) => {
    expect(sampleArea(box, 100, 50)).toEqual(area);
  });
});
