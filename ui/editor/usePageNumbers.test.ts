import { describe, expect, it, vi } from 'vitest';
import { EMPTY_PAGE } from './model/editStore';
import { pageNumberUpdates, readPageSizes, skippedPagesText } from './usePageNumbers';

const letter = { width: 612, height: 792 };
const doc = (sizes: ({ width: number; height: number } | Error)[]) => ({
  numPages: sizes.length,
  getPage: async (n: number) => {
    const size = sizes[n - 1];
    if (size instanceof Error) throw size;
    return { getViewport: ({ scale }: { scale: number }) => ({ width: size.width * scale, height: size.height * scale }) };
  },
});

describe('page numbers for the whole document', () => {
  it('reads every page size at zoom 1 in order and reports its progress', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const seen: number[] = [];
    const sizes = await readPageSizes(doc([letter, new Error('broken'), { width: 300, height: 400 }]), (n) => seen.push(n));
    expect(sizes).toEqual([letter, null, { width: 300, height: 400 }]);
    expect(seen).toEqual([1, 2, 3]);
  });

  it('numbers every page with a size, placed on that page, and names the others', () => {
    const { updates, skipped } = pageNumberUpdates(1000, { position: 'Bottom Right', format: 'Page 1 of 10' }, [letter, null, { width: 300, height: 400 }]);
    expect(skipped).toEqual([2]);
    const placed = updates.map(([page, update]) => [page, update(EMPTY_PAGE).userTexts.map((t) => [t.id, t.text, t.x, t.y])]);
    expect(placed).toEqual([
      [1, [[1001, 'Page 1 of 3', 612 - 180, 792 - 60]]],
      [3, [[1003, 'Page 3 of 3', 300 - 180, 400 - 60]]],
    ]);
    expect(skippedPagesText([2])).toBe('Page numbers were not added to page 2: its size could not be read.');
    expect(skippedPagesText([2, 9])).toBe('Page numbers were not added to pages 2, 9: their sizes could not be read.');
  });
});
