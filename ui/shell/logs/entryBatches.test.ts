import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { entryBatches } from './entryBatches';

describe('entryBatches', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('hands on what came within one delay together and in order, then starts a new batch', () => {
    const delivered: string[][] = [];
    const batches = entryBatches<string>((entries) => delivered.push(entries), 50);
    batches.add('a');
    vi.advanceTimersByTime(20);
    batches.add('b');
    expect(delivered).toEqual([]);
    vi.advanceTimersByTime(30);
    expect(delivered).toEqual([['a', 'b']]);
    batches.add('c');
    vi.advanceTimersByTime(50);
    expect(delivered).toEqual([['a', 'b'], ['c']]);
  });

  it('drops what waits when the list is cleared, and keeps what comes after', () => {
    const delivered: string[][] = [];
    const batches = entryBatches<string>((entries) => delivered.push(entries), 50);
    batches.add('before the clear');
    batches.drop();
    batches.add('after the clear');
    vi.advanceTimersByTime(50);
    expect(delivered).toEqual([['after the clear']]);
    batches.add('x');
    batches.drop();
    vi.advanceTimersByTime(50);
    expect(delivered).toEqual([['after the clear']]);
  });
});
