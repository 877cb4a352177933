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

  it('prepares one recognizer ahead, which the next run of its language takes, and a run taken during its start waits for it', async () => {
    const pool = poolOfFakes();
    pool.take.prepare('eng');
    pool.take.prepare('eng');
    await vi.waitFor(() => expect(pool.timers.size).toBe(1));
    expect(pool.started).toEqual(['eng#1']);
    const run: RecognizerLog[] = [];
    const [a, b] = await Promise.all([pool.take('eng', (record) => run.push(record)), pool.take('eng', () => {})]);
    expect([await pool.nameOf(a), await pool.nameOf(b)]).toEqual(['eng#1', 'eng#2']);
    expect(pool.timers.size).toBe(0);
    pool.logs[0]({ status: 'recognizing text', progress: 0.5 });
    expect(run).toEqual([{ status: 'recognizing text', progress: 0.5 }]);
    // A language whose recognizers wait is not prepared again.
    await a.release!();
    pool.take.prepare('eng');
    expect(pool.started).toHaveLength(2);
  });

  it('hands a run the recognizer still starting, with its start records, or its failure to start', async () => {
    const starts: Array<{ language: string; logger: (record: RecognizerLog) => void; done: (recognizer: Recognizer) => void; fail: (error: Error) => void }> = [];
    const ended: string[] = [];
    const take = recognizerPool(
      (language, logger) =>
        new Promise<Recognizer>((done, fail) => starts.push({ language, logger, done, fail })),
      IDLE_SECONDS,
      { setTimeout: () => 0, clearTimeout: () => {} },
    );
    const fake = (name: string): Recognizer => ({ recognize: async () => ({ text: name, lines: [] }), terminate: async () => void ended.push(name) });
    take.prepare('rus');
    const run: RecognizerLog[] = [];
    const taking = take('rus', (record) => run.push(record));
    starts[0].logger({ status: 'loading language traineddata', progress: 1 });
    starts[0].done(fake('ahead'));
    expect((await (await taking).recognize(null, 300)).text).toBe('ahead');
    expect(run).toEqual([{ status: 'loading language traineddata', progress: 1 }]);
    expect(starts).toHaveLength(1);

    take.prepare('deu');
    const failing = take('deu', () => {});
    starts[1].fail(new Error('German is damaged'));
    await expect(failing).rejects.toThrow('German is damaged');
    expect(starts).toHaveLength(2);
    expect(ended).toEqual([]);
  });

  it('ends a recognizer prepared for a language no longer wanted as soon as it has started, and those waiting at once', async () => {
    const pool = poolOfFakes();
    await (await pool.take('fra', () => {})).release!();
    pool.take.prepare('eng');
    expect(pool.ended).toEqual(['fra#1']);
    pool.take.prepare('rus');
    await vi.waitFor(() => expect(pool.ended).toEqual(['fra#1', 'eng#2']));
    await vi.waitFor(() => expect(pool.timers.size).toBe(1));
    expect(await pool.nameOf(await pool.take('rus', () => {}))).toBe('rus#3');
    expect(pool.started).toEqual(['fra#1', 'eng#2', 'rus#3']);
  });

  it('lets a prepared recognizer that no run takes end after the idle time, and one that failed to start leaves the next run to start its own', async () => {
    const pool = poolOfFakes();
    pool.take.prepare('eng');
    await vi.waitFor(() => expect(pool.timers.size).toBe(1));
    pool.elapse();
    expect(pool.ended).toEqual(['eng#1']);

    const info = vi.spyOn(console, 'info').mockImplementation(() => {});
    let attempts = 0;
    const take = recognizerPool(async () => {
      if (++attempts === 1) throw new Error('not yet');
      return { recognize: async () => ({ text: `#${attempts}`, lines: [] }), terminate: async () => {} };
    });
    take.prepare('eng');
    await vi.waitFor(() => expect(info).toHaveBeenCalled());
    expect((await (await take('eng', () => {})).recognize(null, 300)).text).toBe('#2');
    info.mockRestore();
  });

  it("has a prepared recognizer that no run took read the warm-up picture first, its records going to no run; one a run waited for reads the run's page straight away", async () => {
    const read: string[] = [];
    const logs: Array<(record: RecognizerLog) => void> = [];
    let finishWarmUp = () => {};
    const warmingUp = new Promise<void>((done) => (finishWarmUp = done));
    let made = 0;
    const take = recognizerPool(
      async (_language, logger) => {
        const name = `#${++made}`;
        logs.push(logger);
        return { recognize: async (image) => (read.push(`${name} ${String(image)}`), { text: name, lines: [] }), terminate: async () => {} };
      },
      IDLE_SECONDS,
      { setTimeout: () => 0, clearTimeout: () => {} },
      async (recognizer) => {
        await recognizer.recognize('warm-up', 200);
        logs[0]({ status: 'recognizing text', progress: 0.5 });
        await warmingUp;
      },
    );
    take.prepare('eng');
    await vi.waitFor(() => expect(read).toEqual(['#1 warm-up']));
    const run: RecognizerLog[] = [];
    const taken = await take('eng', (record) => run.push(record));
    expect(run).toEqual([]);
    finishWarmUp();
    // Past every step the warm-up's end takes.
    await new Promise((settled) => setTimeout(settled, 0));
    await taken.recognize('page', 200);
    logs[0]({ status: 'recognizing text', progress: 0.25 });
    expect(run).toEqual([{ status: 'recognizing text', progress: 0.25 }]);

    take.prepare('fra');
    const waited = await take('fra', () => {});
    await waited.recognize('page', 200);
    expect(read).toEqual(['#1 warm-up', '#1 page', '#2 page']);
  });
});
