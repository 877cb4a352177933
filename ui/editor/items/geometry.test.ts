import { describe, expect, it } from 'vitest';
import { dragChange, drawnShapeBox, marqueeCatch, rotationAfter, startDrag, type DragType } from './geometry';

const item = { id: 1, x: 100, y: 100, width: 80, height: 40, rotation: 0 };
const origin = { x: 10, y: 20 };
// The item's centre in the window: origin + (140, 120).
const center = { x: 150, y: 140 };

const drag = (type: DragType, rotation = 0) =>
  startDrag(type, 'shape', { ...item, rotation }, { x: center.x, y: center.y - 50 }, origin);

describe('rotation by dragging the handle', () => {
  it('starts from the centre of the item in window coordinates', () => {
    const op = drag('rotate');
    expect([op.centerX, op.centerY]).toEqual([center.x, center.y]);
  });

  it.each([
    ['a quarter turn clockwise', 0, [center.x + 50, center.y], 90],
    ['a quarter turn back', 0, [center.x - 50, center.y], 270],
    ['half a turn', 30, [center.x, center.y + 50], 210],
    ['past a full turn', 300, [center.x + 50, center.y], 30],
    ['no move from 360', 360, [center.x, center.y - 50], 0],
  ])('%s', (_, start, [px, py], expected) => {
    expect(rotationAfter(drag('rotate', start as number), px, py)).toBe(expected);
  });

  it('comes back to the start after one full clockwise turn and stays within 0..360', () => {
    for (const start of [0, 45, 359]) {
      const op = drag('rotate', start);
      const seen: number[] = [];
      for (let step = 0; step <= 72; step++) {
        const a = -Math.PI / 2 + (step / 72) * 2 * Math.PI;
        seen.push(rotationAfter(op, center.x + 50 * Math.cos(a), center.y + 50 * Math.sin(a)));
      }
      expect(seen.at(-1)! % 360).toBe(start % 360);
      expect(seen.every((r) => Number.isInteger(r) && r >= 0 && r <= 360)).toBe(true);
    }
  });
});

describe('resizing by a corner', () => {
  const pull = (type: DragType, dx: number, dy: number) => {
    const op = drag(type);
    return dragChange(op, op.startX + dx, op.startY + dy);
  };

  it.each<[DragType, number, number, object]>([
    ['resize-se', 20, 10, { width: 100, height: 50 }],
    ['resize-sw', 20, 10, { width: 60, height: 50, x: 120 }],
    ['resize-ne', 20, 10, { width: 100, height: 30, y: 110 }],
    ['resize-nw', 20, 10, { width: 60, height: 30, x: 120, y: 110 }],
  ])('%s follows the pointer', (type, dx, dy, expected) => {
    expect(pull(type, dx, dy)).toEqual(expected);
  });

  // Past the opposite corner: 20 x 20 with the opposite edges where they were (right 180, bottom 140).
  it.each<[DragType, number, number, object]>([
    ['resize-se', -500, -500, { width: 20, height: 20 }],
    ['resize-sw', 500, -500, { width: 20, height: 20, x: 160 }],
    ['resize-ne', -500, 500, { width: 20, height: 20, y: 120 }],
    ['resize-nw', 500, 500, { width: 20, height: 20, x: 160, y: 120 }],
  ])('%s stops at 20 x 20 past the opposite corner', (type, dx, dy, expected) => {
    expect(pull(type, dx, dy)).toEqual(expected);
  });

  it('moves by the pointer with nothing keeping the item on the page', () => {
    expect(pull('move', -300, 5)).toEqual({ x: -200, y: 105 });
  });
});

describe('drawing a shape', () => {
  it.each([
    ['a click', { startX: 40, startY: 60, currentX: 40, currentY: 60 }, { x: 40, y: 60, width: 50, height: 50 }],
    ['4 right and 30 down', { startX: 40, startY: 60, currentX: 44, currentY: 90 }, { x: 40, y: 60, width: 50, height: 30 }],
    ['up and left', { startX: 140, startY: 160, currentX: 40, currentY: 60 }, { x: 40, y: 60, width: 100, height: 100 }],
  ])('%s', (_, draft, box) => {
    expect(drawnShapeBox(draft)).toEqual(box);
  });
});

describe('marquee', () => {
  const overlays = [{ id: 3, left: 50, top: 50, width: 30, height: 18 }];
  const texts = [
    { id: 7, x: 100, y: 100, width: 50, height: 20 },
    { id: 8, x: 300, y: 300, width: 50, height: 20 },
  ];
  it.each([
    ['5 x 40 catches nothing', { startX: 0, startY: 0, currentX: 5, currentY: 40 }, null],
    ['touching a text edge catches it', { startX: 150, startY: 90, currentX: 170, currentY: 130 }, { overlayIds: [], textIds: [7] }],
    ['dragged backwards over both kinds', { startX: 160, startY: 160, currentX: 40, currentY: 40 }, { overlayIds: [3], textIds: [7] }],
    ['a gap of one pixel misses', { startX: 151, startY: 90, currentX: 170, currentY: 130 }, { overlayIds: [], textIds: [] }],
  ])('%s', (_, marquee, caught) => {
    expect(marqueeCatch(marquee, overlays, texts)).toEqual(caught);
  });
});

describe('drags at a zoom', () => {
  // The page shown at 200 %: the item's box is twice as large in the window, its values stay in page units.
  const zoomed = (type: DragType) => startDrag(type, 'shape', item, { x: 300, y: 300 }, origin, 2);

  it.each([
    ['move', [340, 320], { x: 120, y: 110 }],
    ['resize-se', [320, 340], { width: 90, height: 60 }],
    ['resize-nw', [320, 340], { width: 70, height: 20, x: 110, y: 120 }],
  ] as const)('%s by window pixels halves into page units', (type, [px, py], change) => {
    expect(dragChange(zoomed(type), px, py)).toEqual(change);
  });

  it('turns about the centre as shown: origin plus the page-unit centre times the zoom', () => {
    const op = zoomed('rotate');
    expect([op.centerX, op.centerY]).toEqual([origin.x + 140 * 2, origin.y + 120 * 2]);
  });

  it('draws shapes and catches texts where they are shown', () => {
    expect(drawnShapeBox({ startX: 200, startY: 100, currentX: 300, currentY: 104 }, 2)).toEqual({ x: 100, y: 50, width: 50, height: 50 });
    const texts = [{ id: 7, x: 100, y: 100, width: 50, height: 20 }];
    // Shown at 200, 200 .. 300, 240: a marquee there catches it, one at the page-unit box does not.
    expect(marqueeCatch({ startX: 190, startY: 190, currentX: 210, currentY: 210 }, [], texts, 2)?.textIds).toEqual([7]);
    expect(marqueeCatch({ startX: 90, startY: 90, currentX: 110, currentY: 110 }, [], texts, 2)?.textIds).toEqual([]);
  });
});
