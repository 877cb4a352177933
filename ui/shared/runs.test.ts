import { describe, expect, it } from 'vitest';
import { oneAtATime } from './runs';

describe('one run at a time', () => {
  it('refuses a call made while a run is under way, and takes the next one after it', async () => {
    const finish: Array<() => void> = [];
    const started: string[] = [];
    let refusals = 0;
    const run = oneAtATime(
      (name: string) => new Promise<void>((done) => (started.push(name), finish.push(done))),
      () => refusals++,
    );
    const first = run('first');
    expect(await run('second')).toBe(false);
    finish[0]();
    expect(await first).toBe(true);
    const third = run('third');
    finish[1]();
    expect(await third).toBe(true);
    expect([started, refusals]).toEqual([['first', 'third'], 1]);
  });

  it('takes new runs after one that failed', async () => {
    const run = oneAtATime(async (fail: boolean) => {
      if (fail) throw new Error('broken');
    });
    await expect(run(true)).rejects.toThrow('broken');
    expect(await run(false)).toBe(true);
  });
});
