import { describe, expect, it } from 'vitest';
import { allPages, togglePage } from './pageSelection';

describe('page selection', () => {
  it.each([
    [[], 3, [3]],
    [[1, 5], 3, [1, 3, 5]],
    [[1, 3, 5], 3, [1, 5]],
    [[2], 10, [2, 10]],
  ])('toggling in %j the page %d gives %j', (selection, page, expected) => {
    expect(togglePage(selection, page)).toEqual(expected);
  });

  it('selects every page from 1', () => {
    expect(allPages(4)).toEqual([1, 2, 3, 4]);
    expect(allPages(0)).toEqual([]);
  });
});
