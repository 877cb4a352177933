import { describe, expect, it, vi } from 'vitest';
import { channelWorkers, tableWorkers } from '../testing/engines';
import { handOver, inWorker, serveTables, transferablesOf, type EngineTable, type MessageEnd, type WorkerLike } from './engineCalls';

const table = {
  /** Reads two files through the hook, reports progress, returns their bytes joined. */
  async join({ names }: { names: string[] }, hooks: { read(name: string): Promise<Uint8Array>; progress(n: number): Promise<void> }) {
    const parts: Uint8Array[] = [];
    for (const [i, name] of names.entries()) {
      parts.push(await hooks.read(name));
      await hooks.progress(i + 1);
    }
    const joined = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
    let at = 0;
    for (const part of parts) joined.set(part, (at += part.length) - part.length);
    return joined;
  },
  async sum({ bytes }: { bytes: Uint8Array }) {
    return bytes.reduce((total, byte) => total + byte, 0);
  },
  async fail({ as }: { as: 'error' | 'text' | 'type' }) {
    if (as === 'text') throw 'Permission denied (os error 13)';
    if (as === 'type') throw new TypeError('not a number');
    throw new Error('Failed to parse PDF document');
  },
  /** Passes on what a hook's failure looks like inside the engine. */
  async relay(_: unknown, hooks: { read(): Promise<Uint8Array> }) {
    try {
      await hooks.read();
      return 'read';
    } catch (error) {
      return typeof error === 'string' ? `text: ${error}` : `error: ${(error as Error).message}`;
    }
  },
} satisfies EngineTable;

const runners = (keptFor?: number) => {
  const workers = channelWorkers(table);
  return { workers, call: inWorker<typeof table>(workers.spawn, {}, keptFor) };
};

describe('inWorker', () => {
  it('carries the input, hook calls and their answers, and the result', async () => {
    const { workers, call } = runners();
    const seen: string[] = [];
    const files: Record<string, number[]> = { a: [1, 2], b: [3] };
    const joined = await call('join', { names: ['a', 'b'] }, {
      read: async (name: string) => (seen.push(`read ${name}`), new Uint8Array(files[name])),
      progress: (n: number) => void seen.push(`progress ${n}`),
    });
    expect([...joined]).toEqual([1, 2, 3]);
    expect(seen).toEqual(['read a', 'progress 1', 'read b', 'progress 2']);
    expect([workers.started, workers.terminated]).toEqual([1, 0]);
  });

  it('hands the next call to the worker that answered, starts one more for calls at once, and ends the one left waiting', async () => {
    const { workers, call } = runners(40);
    const bytes = () => ({ bytes: new Uint8Array([1, 2]) });
    expect(await call('sum', bytes(), {})).toBe(3);
    await expect(call('fail', { as: 'text' }, {})).rejects.toBe('Permission denied (os error 13)');
    expect(await call('sum', bytes(), {})).toBe(3);
    expect([workers.started, workers.terminated]).toEqual([1, 0]);
    expect(await Promise.all([call('sum', bytes(), {}), call('sum', bytes(), {})])).toEqual([3, 3]);
    // One waits for the next call; the other ended as it answered.
    expect([workers.started, workers.terminated]).toEqual([2, 1]);
    await new Promise((resolve) => setTimeout(resolve, 80));
    expect(workers.terminated).toBe(2);
    expect(await call('sum', bytes(), {})).toBe(3);
    expect(workers.started).toBe(3);
  });

  it('starts a worker before the first call when prepared, and keeps the one waiting until every holder lets go', async () => {
    const { workers, call } = runners(40);
    const pause = () => new Promise((resolve) => setTimeout(resolve, 80));
    const releaseView = call.prepare();
    const releaseOther = call.prepare();
    expect(workers.started).toBe(1);
    expect(await call('sum', { bytes: new Uint8Array([1, 2]) }, {})).toBe(3);
    expect(workers.started).toBe(1);
    await pause();
    expect(workers.terminated).toBe(0);
    releaseView();
    releaseView();
    await pause();
    expect(workers.terminated).toBe(0);
    releaseOther();
    await pause();
    expect([workers.started, workers.terminated]).toEqual([1, 1]);
  });

  it('hands buffers over: the input named in the transfer list and what hooks return leave this side', async () => {
    const { call } = runners();
    const input = new Uint8Array([5, 6, 7]);
    expect(await call('sum', { bytes: input }, {}, handOver(input))).toBe(18);
    expect(input.byteLength).toBe(0);
    const kept = new Uint8Array([5, 6, 7]);
    expect(await call('sum', { bytes: kept }, {})).toBe(18);
    expect(kept.byteLength).toBe(3);
    const answer = new Uint8Array([9]);
    await call('join', { names: ['x'] }, { read: async () => answer, progress: () => {} });
    expect(answer.byteLength).toBe(0);
  });

  it.each([
    ['a library error', 'error', Error, 'Error', 'Failed to parse PDF document'],
    ['an error of another kind', 'type', Error, 'TypeError', 'not a number'],
  ] as const)('rejects with %s as an Error of the same name and message', async (_, as, kind, name, message) => {
    const { workers, call } = runners();
    const failure = await call('fail', { as }, {}).catch((error) => error);
    expect(failure).toBeInstanceOf(kind);
    expect([failure.name, failure.message]).toEqual([name, message]);
    // A failure the engine reported leaves the worker sound, waiting for the next call.
    expect([workers.started, workers.terminated]).toEqual([1, 0]);
  });

  it("keeps the host's bare failure texts as texts, both ways", async () => {
    const { call } = runners();
    await expect(call('fail', { as: 'text' }, {})).rejects.toBe('Permission denied (os error 13)');
    expect(await call('relay', {}, { read: () => Promise.reject('File not found') })).toBe('text: File not found');
    expect(await call('relay', {}, { read: () => Promise.reject(new Error('gone')) })).toBe('error: gone');
  });

  it("ignores what a library in the worker posts on the same port, as PDF.js's parser announces itself", async () => {
    const listeners: Array<(event: MessageEvent & ErrorEvent) => void> = [];
    const sent: unknown[] = [];
    const arrive = (data: unknown) => listeners.forEach((listener) => listener({ data } as MessageEvent & ErrorEvent));
    const worker: WorkerLike = {
      postMessage(message) {
        sent.push(message);
        if (sent.length > 1) return;
        // The library speaks first; the call's answer comes a while later.
        queueMicrotask(() => [{ sourceName: 'worker', targetName: 'main', action: 'ready', data: null }, 'ready', null].forEach(arrive));
        setTimeout(() => arrive({ kind: 'done', value: 7 }), 5);
      },
      addEventListener: (type, listener) => void (type === 'message' && listeners.push(listener)),
      removeEventListener: () => {},
      terminate: () => {},
    };
    expect(await inWorker<typeof table>(() => worker)('sum', { bytes: new Uint8Array() }, {})).toBe(7);
    // Only the call went to the worker: nothing was answered to the library's messages.
    expect(sent).toEqual([{ kind: 'call', name: 'sum', input: { bytes: new Uint8Array() }, hooks: [] }]);
  });

  it('rejects a name the worker does not serve, and a worker that fails to start', async () => {
    const { call } = runners();
    await expect(call('missing' as 'sum', { bytes: new Uint8Array() }, {})).rejects.toThrow('No engine named missing');
    let terminated = 0;
    const broken: WorkerLike = {
      postMessage: () => {},
      addEventListener: (type, listener) => {
        if (type === 'error') queueMicrotask(() => listener({ message: 'SyntaxError: Unexpected token' } as MessageEvent & ErrorEvent));
      },
      removeEventListener: () => {},
      terminate: () => void terminated++,
    };
    await expect(inWorker<typeof table>(() => broken)('sum', { bytes: new Uint8Array() }, {})).rejects.toThrow('SyntaxError: Unexpected token');
    expect(terminated).toBe(1);
  });
});

describe('a worker serving several tables', () => {
  const served = () => {
    const loads: string[] = [];
    const loader = (name: string, fails = false) => async () => {
      loads.push(name);
      if (fails) throw new Error(`${name} failed to load`);
      return { ...table, whoami: async () => name };
    };
    const workers = tableWorkers({ first: loader('first'), second: loader('second'), broken: loader('broken', true) });
    const calls = <T extends typeof table & { whoami(): Promise<string> }>(name: string) => inWorker<T>(workers.spawn, {}, 0, name);
    return { loads, workers, calls };
  };

  it('sends each call to the table its caller names, loading a table once and only when named', async () => {
    const { loads, calls } = served();
    const first = calls('first');
    expect(await first('whoami', undefined as never, {})).toBe('first');
    expect(await first('sum', { bytes: new Uint8Array([4, 5]) }, {})).toBe(9);
    expect(await calls('second')('whoami', undefined as never, {})).toBe('second');
    // Each worker loads the table named to it (the first caller's ended as it answered, kept for no time); none loads a table unasked.
    expect(loads).toEqual(['first', 'first', 'second']);
  });

  it('starts loading the table as a prepared worker starts, before the first call', async () => {
    const { loads, workers, calls } = served();
    const second = calls('second');
    const release = second.prepare();
    await vi.waitFor(() => expect(loads).toEqual(['second']), { timeout: 30_000 });
    expect(await second('whoami', undefined as never, {})).toBe('second');
    expect([loads, workers.started]).toEqual([['second'], 1]);
    release();
  });

  it('answers each call once when its script runs twice in one worker', async () => {
    const runs: number[] = [];
    const loaders = { counted: async () => ({ count: async (n: number) => (runs.push(n), n) }) };
    const { port1, port2 } = new MessageChannel();
    serveTables(loaders, port1 as unknown as MessageEnd);
    serveTables(loaders, port1 as unknown as MessageEnd);
    const answers: unknown[] = [];
    port2.onmessage = ({ data }) => answers.push(data);
    port2.postMessage({ kind: 'call', table: 'counted', name: 'count', input: 7, hooks: [] });
    await vi.waitFor(() => expect(answers).toEqual([{ kind: 'done', value: 7 }]), { timeout: 30_000 });
    // A second answer would have come by the time a later call is answered.
    port2.postMessage({ kind: 'call', table: 'counted', name: 'count', input: 8, hooks: [] });
    await vi.waitFor(() => expect(answers).toHaveLength(2), { timeout: 30_000 });
    expect([answers, runs]).toEqual([[{ kind: 'done', value: 7 }, { kind: 'done', value: 8 }], [7, 8]]);
    port1.close();
  });

  it('fails the call of a table it does not serve or cannot load, with the reason, and stays sound', async () => {
    const { calls } = served();
    await expect(calls('third')('sum', { bytes: new Uint8Array() }, {})).rejects.toThrow('No engine table named third');
    await expect(calls('broken')('sum', { bytes: new Uint8Array() }, {})).rejects.toThrow('broken failed to load');
    await expect(calls('first')('missing' as 'sum', { bytes: new Uint8Array() }, {})).rejects.toThrow('No engine named missing');
  });
});

describe('transferablesOf', () => {
  it('finds each buffer once, in byte arrays, records and lists, never in class instances', () => {
    const shared = new ArrayBuffer(8);
    const found = transferablesOf({ a: new Uint8Array(shared, 0, 4), b: [new Uint8Array(shared, 4)], c: new Date(), d: 'x' });
    expect(found).toEqual([shared]);
    expect(transferablesOf(new (class { bytes = new Uint8Array(2); })())).toEqual([]);
  });

  it('hands over only a buffer the bytes fill', () => {
    const whole = new Uint8Array(4);
    expect(handOver(whole)).toEqual([whole.buffer]);
    expect(handOver(whole.subarray(1))).toEqual([]);
  });
});
