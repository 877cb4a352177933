import { describe, expect, it, vi } from 'vitest';
import { PROGRESS_INTERVAL_MS } from './ocrTool';
import { pacedCalls } from './pacedCalls';

describe('paced calls', () => {
  const I = PROGRESS_INTERVAL_MS;
  // A number is a call that many ms after the start; the expected list says when the calls ran.
  const cases: Array<[string, Array<number | 'restart' | 'stop'>, number[]]> = [
    ['the first runs at once, those within the interval once, at its end', [0, I / 5, I / 2], [0, I]],
    ['one after the interval runs at once', [0, I + 1, 2 * I + 2], [0, I + 1, 2 * I + 2]],
    ['a call waiting for its turn is not made twice', [0, I / 2, I / 2, I + I / 4], [0, I, 2 * I]],
    ['after a restart the next runs at once', [0, 'restart', I / 5, I / 2], [0, I / 5, I / 5 + I]],
    ['a stop drops the one that waits', [0, I / 5, 'stop'], [0]],
  ];
  it.each(cases)('%s', (_, actions, expected) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
    try {
      const start = performance.now();
      const ran: number[] = [];
      const paced = pacedCalls(() => ran.push(performance.now() - start), I);
      for (const action of actions) {
        if (action === 'restart') paced.restart();
        else if (action === 'stop') paced.stop();
        else {
          vi.advanceTimersByTime(start + action - performance.now());
          paced.call();
        }
      }
      vi.advanceTimersByTime(10 * I);
      expect(ran).toEqual(expected);
    } finally {
      vi.useRealTimers();
    }
  });
});
