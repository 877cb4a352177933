import { describe, expect, it } from 'vitest';
import { estimateCurrentPage, stepZoom, viewerKeyAction, WHEEL_STEP, ZOOM_STEP, zoomLabel } from './viewerMath';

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

describe('current page', () => {
  it.each([
    [0, 1, 10, 1],
    [831, 1, 10, 1],
    [832, 1, 10, 2],
    [832 * 7 + 5, 1, 10, 8],
    [100000, 1, 10, 10],
    [432, 0.5, 10, 2],
    [2431, 3, 10, 1],
    [0, 1, 0, 1],
  ])('scrolled %i px at zoom %f of %i pages: page %i', (scrollTop, zoom, count, page) => {
    expect(estimateCurrentPage(scrollTop, zoom, count)).toBe(page);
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
