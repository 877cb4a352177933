import { describe, expect, it } from 'vitest';
import { dragSource, moveItem } from './reorder';

const QUEUE = ['A', 'B', 'C', 'D'];

describe('dropping one queue item on another', () => {
  it.each<[string, number | null, number, string[]]>([
    ['A onto C: moved down, lands just after C', 0, 2, ['B', 'C', 'A', 'D']],
    ['D onto B: moved up, lands just before B', 3, 1, ['A', 'D', 'B', 'C']],
    ['B onto its neighbour C', 1, 2, ['A', 'C', 'B', 'D']],
    ['B onto itself', 1, 1, QUEUE],
    ['a position past the end', 4, 1, QUEUE],
    ['a negative position', -1, 1, QUEUE],
    ['no position at all', null, 1, QUEUE],
  ])('%s', (_label, from, to, expected) => {
    expect(moveItem(QUEUE, from, to)).toEqual(expected);
  });

  it('leaves the very same list when nothing moves, so no change is made', () => {
    expect(moveItem(QUEUE, 2, 2)).toBe(QUEUE);
  });

  it.each<[string, number | null, number | null]>([
    ['2', null, 2],
    ['', 3, 3],
    ['', null, null],
    ['some text dragged in', 1, null],
    ['1.5', 1, null],
  ])('reads drag data %j (remembered %j) as position %j', (data, remembered, expected) => {
    expect(dragSource(data, remembered)).toBe(expected);
  });
});
