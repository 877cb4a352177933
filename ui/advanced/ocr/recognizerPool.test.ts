import { describe, expect, it, vi } from 'vitest';
import type { Recognizer, RecognizerLog } from './ocrTool';
import { IDLE_SECONDS, recognizerPool } from './recognizerPool';

/** Fake workers that say which they are, and a pool over them with timers the test turns. */
function poolOfFakes() {
  const started: string[] = [];
  const ended: string[] = [];
  const logs: Array<(record: RecognizerLog) => void> = [];
  const timers = new Map<number, () => void>();
  let nextTimer = 0;
  const take = recognizerPool(
    async (language, logger) => {
      const name = `${language}#${started.length + 1}`;
      started.push(name);
      logs.push(logger);
      return {
        recognize: async () => ({ text: name, lines: [] }),
        terminate: async () => void ended.push(name),
      } satisfies Recognizer;
    },
    IDLE_SECONDS,
    {
      setTimeout: (run, ms) => (expect(ms).toBe(IDLE_SECONDS * 1000), timers.set(++nextTimer, run), nextTimer),
      clearTimeout: (timer) => void timers.delete(timer as number),
    },
  );
  const nameOf = async (recognizer: Recognizer) => (await recognizer.recognize(null, 300)).text;
  const elapse = () => [...timers.values()].forEach((run) => run());
  return { take, started, ended, logs, timers, nameOf, elapse };
}

describe('recognizer pool', () => {
  it("hands a released recognizer to the next run of its language, whose logger then gets the worker's records", async () => {
    const pool = poolOfFakes();
    const first: RecognizerLog[] = [];
    const second: RecognizerLog[] = [];
    const a = await pool.take('eng', (record) => first.push(record));
    await a.release!();
    const b = await pool.take('eng', (record) => second.push(record));
    expect(await pool.nameOf(b)).toBe('eng#1');
    expect(pool.started).toEqual(['eng#1']);
    pool.logs[0]({ status: 'recognizing text', progress: 0.5 });
    expect(second).toEqual([{ status: 'recognizing text', progress: 0.5 }]);
    expect(first).toEqual([]);
    // While it waits, no run hears it.
    await b.release!();
    pool.logs[0]({ status: 'recognizing text', progress: 1 });
    expect(second).toHaveLength(1);
  });

  it('gives recognizers taken together distinct workers, reusing those that wait and starting the rest', async () => {
    const pool = poolOfFakes();
    const earlier = await Promise.all([pool.take('rus', () => {}), pool.take('rus', () => {})]);
    await Promise.all(earlier.map((recognizer) => recognizer.release!()));
    const later = await Promise.all([1, 2, 3].map(() => pool.take('rus', () => {})));
    expect((await Promise.all(later.map(pool.nameOf))).sort()).toEqual(['rus#1', 'rus#2', 'rus#3']);
    expect(pool.started).toHaveLength(3);
  });

  it('ends a waiting recognizer after the idle time, and starts anew afterwards', async () => {
    const pool = poolOfFakes();
    await (await pool.take('eng', () => {})).release!();
    expect(pool.ended).toEqual([]);
    pool.elapse();
    expect(pool.ended).toEqual(['eng#1']);
    expect(await pool.nameOf(await pool.take('eng', () => {}))).toBe('eng#2');
  });

  it('ends the waiting recognizers of other languages at once when a run takes one', async () => {
    const pool = poolOfFakes();
    await (await pool.take('eng', () => {})).release!();
    await (await pool.take('fra', () => {})).release!();
    expect(pool.ended).toEqual(['eng#1']);
    expect(await pool.nameOf(await pool.take('fra', () => {}))).toBe('fra#2');
    expect(pool.timers.size).toBe(0);
  });

  it('never hands out a recognizer that was ended, or keeps one released after it was ended', async () => {
    const pool = poolOfFakes();
    const a = await pool.take('eng', () => {});
    await a.terminate();
    await a.release!();
    expect(pool.ended).toEqual(['eng#1']);
    expect(await pool.nameOf(await pool.take('eng', () => {}))).toBe('eng#2');
    expect(pool.timers.size).toBe(0);
  });

  it('keeps one released twice only once', async () => {
    const pool = poolOfFakes();
    const a = await pool.take('eng', () => {});
    await a.release!();
    await a.release!();
    const [b, c] = await Promise.all([pool.take('eng', () => {}), pool.take('eng', () => {})]);
    expect([await pool.nameOf(b), await pool.nameOf(c)]).toEqual(['eng#1', 'eng#2']);
  });

  it('reports a worker that fails to end while it waits, and forgets it', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    let made = 0;
    const take = recognizerPool(
      async () => {
        const name = `#${++made}`;
        return { recognize: async () => ({ text: name, lines: [] }), terminate: () => Promise.reject('gone') };
      },
      1,
      { setTimeout: (run) => (run(), 0), clearTimeout: () => {} },
    );
    await (await take('eng', () => {})).release!();
    await vi.waitFor(() => expect(consoleError).toHaveBeenCalledWith('Failed to end the OCR worker:', 'gone'));
    expect((await (await take('eng', () => {})).recognize(null, 300)).text).toBe('#2');
    consoleError.mockRestore();
  });
});
