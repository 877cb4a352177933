import { describe, expect, it } from 'vitest';
import { anchorAt, pageInView, pageOffsets, pagePixelRatio, stepZoom, topOfAnchor, viewerKeyAction, WHEEL_STEP, ZOOM_STEP, zoomLabel } from './viewerMath';

const steps = (from: number, delta: number, times: number) => Array.from({ length: times }).reduce<number>((z) => stepZoom(z, delta), from);

describe('zoom', () => {
  it.each([
    ['three key steps in from 100%', steps(1, ZOOM_STEP, 3), '175%'],
    ['key steps in stop at 300%', steps(1, ZOOM_STEP, 20), '300%'],
    ['key steps out stop at 50%', steps(1, -ZOOM_STEP, 5), '50%'],
    ['ten wheel steps up from 100%', steps(1, WHEEL_STEP, 10), '200%'],
    ['wheel steps up stop at 300%', steps(2.95, WHEEL_STEP, 1), '300%'],
    ['wheel steps down stop at 50%', steps(0.55, -WHEEL_STEP, 3), '50%'],
  ])('%s', (_, zoom, label) => {
    expect(zoomLabel(zoom)).toBe(label);
    expect(zoom).toBeGreaterThanOrEqual(0.5);
    expect(zoom).toBeLessThanOrEqual(3);
  });
});

const LETTER = { width: 612, height: 792 };
const WIDE = { width: 792, height: 612 };

describe('page layout', () => {
  it.each([
    ['read sizes at 100%', [LETTER, WIDE, LETTER], 1, [0, 824, 1468, 2292]],
    ['read sizes at 200%', [LETTER, WIDE, LETTER], 2, [0, 1616, 2872, 4488]],
    ['unread pages take page 1\'s size', [WIDE, null, null], 1, [0, 644, 1288, 1932]],
    ['nothing read: the placeholder box at any zoom', [], 3, [0, 832, 1664, 2496]],
  ] as const)('%s', (_, sizes, zoom, starts) => {
    const offsets = pageOffsets(sizes, 3, zoom);
    expect(Array.from(offsets.starts)).toEqual(starts);
  });
});

describe('page in view', () => {
  // Pages of 824, 644, 824 and 644 px holders at 100%.
  const offsets = pageOffsets([LETTER, WIDE, LETTER, WIDE], 4, 1);
  it.each([
    ['the top of the column', 0, 900, 1],
    ['the last 100 px of page 1 above page 2 whole', 724, 900, 2],
    ['more of page 1 than of page 2', 300, 900, 1],
    ['two pages in full: the first', 0, 1500, 1],
    ['below the last page', 5000, 900, 4],
    ['a span not measured yet, inside page 3', 1500, 0, 3],
  ])('%s', (_, top, height, page) => {
    expect(pageInView(offsets, { top, height })).toBe(page);
  });

  it('finds the page in view deep in a long document whose pages differ in height', () => {
    const sizes = Array.from({ length: 622 }, (_, i) => (i % 3 === 0 ? WIDE : LETTER));
    const offsets = pageOffsets(sizes, 622, 1);
    expect(pageInView(offsets, { top: offsets.start(499) + 10, height: 900 })).toBe(500);
  });

  it('is page 1 for an empty document', () => {
    expect(pageInView(pageOffsets([], 0, 1), { top: 0, height: 900 })).toBe(1);
  });
});

describe('keeping the place through a new layout', () => {
  const sizes = Array.from({ length: 700 }, (_, i) => (i % 2 ? WIDE : LETTER));
  it.each([
    ['a zoom from 100% to 200%', 1, 2, 615, 0.25],
    ['a zoom from 300% to 50%', 3, 0.5, 41, 0.9],
    ['the top of the first page', 1, 1.75, 0, 0],
  ])('%s keeps the page and the share of it at the top', (_, from, to, index, fraction) => {
    const before = pageOffsets(sizes, 700, from);
    const after = pageOffsets(sizes, 700, to);
    const top = before.start(index) + fraction * before.size(index);
    const moved = topOfAnchor(after, anchorAt(before, top));
    expect(moved).toBeCloseTo(after.start(index) + fraction * after.size(index), 6);
    expect(pageInView(after, { top: moved, height: 10 })).toBe(index + 1);
  });

  it('keeps the padding above the first page as it is', () => {
    const at = anchorAt(pageOffsets(sizes, 700, 1), -40);
    expect(topOfAnchor(pageOffsets(sizes, 700, 2), at)).toBe(-40);
  });

  it('follows sizes read late for pages above the view', () => {
    const guessed = pageOffsets([LETTER, null, null, null], 4, 1);
    const read = pageOffsets([LETTER, WIDE, WIDE, LETTER], 4, 1);
    const at = anchorAt(guessed, guessed.start(3) + 40);
    expect(topOfAnchor(read, at)).toBe(read.start(3) + 40);
  });
});

describe('viewer keys', () => {
  it.each([
    ['z', true, false, 'undo'],
    ['Z', true, false, 'undo'],
    ['z', true, true, 'redo'],
    ['Z', true, true, 'redo'],
    ['y', true, false, 'redo'],
    ['Y', true, true, 'redo'],
    ['=', true, false, 'zoom-in'],
    ['+', true, true, 'zoom-in'],
    ['-', true, false, 'zoom-out'],
    ['z', false, false, null],
    ['=', false, false, null],
    ['a', true, false, null],
  ] as const)('%j with Ctrl %s, Shift %s: %s', (key, ctrl, shift, action) => {
    expect(viewerKeyAction(key, ctrl, shift)).toBe(action);
  });
});

describe('pixel ratio of a drawn page', () => {
  it.each([
    ['a plain screen', 612, 792, 1, 1],
    ['a dense screen at 100%', 612, 792, 2, 2],
    ['a dense screen at 200%: just within the bound', 1224, 1584, 2, 2],
    ['a dense screen at 300%: held to the bound', 1836, 2376, 2, 4 / 3],
    ['a page past the bound on a plain screen: never coarser than 1', 4000, 4000, 1, 1],
    ['no ratio reported', 612, 792, 0, 1],
  ])('%s', (_, width, height, device, expected) => {
    expect(pagePixelRatio(width, height, device)).toBeCloseTo(expected, 6);
  });
});
