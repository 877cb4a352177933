import { describe, expect, it } from 'vitest';
import { itemsInSpan, mountedItems, Offsets } from './windowing';

// Items of 100, 50, 200, 100 and 50 px: tops 0, 100, 150, 350, 450; 500 in all.
const mixed = new Offsets([100, 50, 200, 100, 50]);
const uniform = (count: number, size: number) => new Offsets(new Array(count).fill(size));

describe('offsets', () => {
  it('lays items one after another', () => {
    expect(Array.from(mixed.starts)).toEqual([0, 100, 150, 350, 450, 500]);
    expect([mixed.count, mixed.total, mixed.size(2)]).toEqual([5, 500, 200]);
  });

  it.each([
    [-10, 0],
    [0, 0],
    [99.9, 0],
    [100, 1],
    [349, 2],
    [350, 3],
    [499, 4],
    [10000, 4],
  ])('y %f lies in item %i', (y, index) => {
    expect(mixed.indexAt(y)).toBe(index);
  });

  it('finds items among many as a scan would', () => {
    const sizes = Array.from({ length: 3464 }, (_, i) => 300 + ((i * 37) % 200));
    const offsets = new Offsets(sizes);
    for (const y of [0, 1, 777.5, 123456, offsets.total / 2, offsets.total - 1]) {
      const scanned = sizes.findIndex((_, i) => offsets.start(i + 1) > y);
      expect(offsets.indexAt(y)).toBe(scanned);
    }
  });
});

describe('items in a span', () => {
  it.each([
    ['the top', 0, 120, 0, 2],
    ['inside one item', 160, 340, 2, 3],
    ['an item whose top lies at the bottom edge is not met', 0, 100, 0, 1],
    ['above the list', -300, -10, 0, 0],
    ['below the list', 600, 900, 0, 0],
    ['across the end', 400, 900, 3, 5],
    ['from above into the list', -50, 10, 0, 1],
  ])('%s', (_, top, bottom, first, end) => {
    expect(itemsInSpan(mixed, top, bottom)).toEqual({ first, end });
  });

  it('meets nothing in an empty list', () => {
    expect(itemsInSpan(new Offsets([]), 0, 100)).toEqual({ first: 0, end: 0 });
  });
});

describe('mounted items', () => {
  it.each([
    ['a screen above and below when under the cap', uniform(100, 100), { top: 1000, height: 300 }, 300, 20, 7, 16],
    ['cut to the cap nearest the view', uniform(100, 100), { top: 1000, height: 300 }, 1000, 6, 9, 15],
    ['the visible items even past the cap', uniform(100, 10), { top: 0, height: 300 }, 300, 8, 0, 30],
    ['a cap of the visible items only', uniform(100, 100), { top: 1000, height: 300 }, 500, 3, 10, 13],
    ['at the top the cap grows downwards', uniform(100, 100), { top: 0, height: 300 }, 1000, 5, 0, 5],
    ['a span not measured yet', uniform(100, 100), { top: 0, height: 0 }, 0, 8, 0, 0],
  ])('%s', (_, offsets, span, overscan, cap, first, end) => {
    expect(mountedItems(offsets, span, overscan, cap)).toEqual({ first, end });
  });
});
