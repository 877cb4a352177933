import { describe, expect, it } from 'vitest';
import { shapeOutline } from './shapeOutline';

describe('shape outlines', () => {
  it.each([
    [200, 40],
    [30, 300],
  ])('the arrow runs right through the middle of a %i x %i box with a 10 x 10 head', (w, h) => {
    expect(shapeOutline('arrow', w, h)).toEqual([
      { kind: 'line', from: [0, h / 2], to: [w - 10, h / 2] },
      { kind: 'polygon', points: [[w - 10, h / 2 - 5], [w, h / 2], [w - 10, h / 2 + 5]], fill: 'stroke' },
    ]);
  });

  it('the line runs from the top-left corner to the bottom-right one', () => {
    expect(shapeOutline('line', 80, 60)).toEqual([{ kind: 'line', from: [0, 0], to: [80, 60] }]);
  });

  it.each([
    ['triangle', 3],
    ['pentagon', 5],
    ['hexagon', 6],
    ['octagon', 8],
    ['star', 10],
  ])('%s has %i corners, all inside the box', (type, corners) => {
    const [part] = shapeOutline(type, 100, 50);
    expect(part.kind === 'polygon' && part.fill).toBe('fill');
    const points = part.kind === 'polygon' ? part.points : [];
    expect(points).toHaveLength(corners);
    expect(points.every(([x, y]) => x >= 0 && x <= 100 && y >= 0 && y <= 50)).toBe(true);
  });

  it('an unknown type draws nothing', () => {
    expect(shapeOutline('blob', 50, 50)).toEqual([]);
  });
});
