import { describe, expect, it } from 'vitest';
import { PageMap } from './pageMap';

describe('page map', () => {
  it.each([
    ['one page', [[1, 'a']], [[1, 'a']]],
    ['pages across chunks, kept in page order', [[1000, 'z'], [31, 'b'], [32, 'c'], [0, 'a']], [[0, 'a'], [31, 'b'], [32, 'c'], [1000, 'z']]],
    ['a page set twice keeps the last value once', [[5, 'x'], [5, 'y']], [[5, 'y']]],
  ] as const)('%s', (_, pages, expected) => {
    const map = PageMap.empty<string>().withPages(pages);
    expect([...map]).toEqual(expected);
    expect(map.size).toBe(expected.length);
    for (const [page, value] of expected) expect(map.get(page)).toBe(value);
    expect(map.has(999)).toBe(false);
  });

  it('leaves the map it came from as it was and shares every value it did not set', () => {
    const first = { n: 1 };
    const before = PageMap.empty<{ n: number }>().withPages([[3, first], [40, { n: 40 }]]);
    const after = before.with(3, { n: 2 });
    expect(before.get(3)).toBe(first);
    expect(after.get(3)).toEqual({ n: 2 });
    expect(after.get(40)).toBe(before.get(40));
    expect(after.size).toBe(2);
    expect(before.withPages([])).toBe(before);
  });

  it('refuses what is not a page number', () => {
    expect(() => PageMap.empty<string>().with(1.5, 'x')).toThrow(RangeError);
    expect(() => PageMap.empty<string>().with(-1, 'x')).toThrow(RangeError);
  });
});
