import { describe, expect, it, vi } from 'vitest';
import { listen, type AppNotification } from './events';
import { useFakePage } from '../testing/fakePage';
import { oneAtATime } from './runs';

useFakePage();

describe('one run at a time', () => {
  it('refuses a call made while a run is under way with a notice, and takes the next one after it', async () => {
    const notices: AppNotification[] = [];
    listen('app-notification', (notice) => notices.push(notice));
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const finish: Array<() => void> = [];
    const started: string[] = [];
    const run = oneAtATime(
      (name: string) => new Promise<void>((done) => (started.push(name), finish.push(done))),
      'A test run is already running.',
    );
    const first = run('first');
    expect(await run('second')).toBe(false);
    finish[0]();
    expect(await first).toBe(true);
    const third = run('third');
    finish[1]();
    expect(await third).toBe(true);
    expect(started).toEqual(['first', 'third']);
    expect(notices).toEqual([{ type: 'error', message: 'A test run is already running.' }]);
    expect(warn).toHaveBeenCalledWith('A test run is already running.');
  });

  it('takes new runs after one that failed', async () => {
    const run = oneAtATime(async (fail: boolean) => {
      if (fail) throw new Error('broken');
    }, 'busy');
    await expect(run(true)).rejects.toThrow('broken');
    expect(await run(false)).toBe(true);
  });
});
