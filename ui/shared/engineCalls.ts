// Running an engine call in a Web Worker, so parsing and writing whole files
// never holds the page's main thread. The worker serves tables of engine
// functions, one for each tool, by name; each function takes one input and an
// object of hooks, functions that run back on the page (reads through the
// host, writes, progress) and answer asynchronously. Bytes travel as
// transferred buffers, failures as their text.

/** An engine function as a worker serves it. */
export type Engine<I = never, H = never, R = unknown> = (input: I, hooks: H) => Promise<R>;

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type EngineTable = Record<string, Engine<any, any, any>>;

/** The hooks an engine is given, as the caller writes them: each may answer at once or later. */
export type CallerHooks<H> = H extends object
  ? // eslint-disable-next-line @typescript-eslint/no-explicit-any
    { [K in keyof H]: H[K] extends (...args: infer A) => infer R ? (...args: A) => Awaited<R> | R : never }
  : Record<string, never>;

/** Calls one engine of table T, wherever it runs; `transfer` hands buffers of the input over. */
export type EngineCall<T extends EngineTable> = <K extends keyof T & string>(
  name: K,
  input: Parameters<T[K]>[0],
  hooks: CallerHooks<Parameters<T[K]>[1]>,
  transfer?: Transferable[],
) => ReturnType<T[K]>;

/**
 * An engine that takes its function's own arguments as its input, so the
 * function keeps its signature: `call('watermarkPdf', [source, config, image], {})`.
 */
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type ByArgs<F extends (...args: any[]) => Promise<unknown>> = Engine<Parameters<F>, Record<string, never>, Awaited<ReturnType<F>>>;

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export const byArgs = <F extends (...args: any[]) => Promise<unknown>>(fn: F) => ((args: Parameters<F>) => fn(...args)) as ByArgs<F>;

/** The side of a message channel we use: a Worker, the worker's own scope, or a MessagePort. */
export interface MessageEnd {
  postMessage(message: unknown, transfer: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
}

export interface WorkerLike extends MessageEnd {
  addEventListener(type: 'message' | 'error', listener: (event: MessageEvent & ErrorEvent) => void): void;
  removeEventListener(type: 'message' | 'error', listener: (event: MessageEvent & ErrorEvent) => void): void;
  terminate(): void;
}

/** A failure as it crosses: the host's failures are bare texts, library failures Error objects. */
interface CarriedFailure {
  text: string;
  name?: string;
  /** The error's own plain fields (a file name, a phase). */
  fields?: Record<string, unknown>;
}

type ToWorker =
  // A worker serving several tables starts loading the named one as it starts.
  | { kind: 'load'; table: string }
  | { kind: 'call'; table?: string; name: string; input: unknown; hooks: string[] }
  | { kind: 'answer'; id: number; value?: unknown; failure?: CarriedFailure };

type FromWorker =
  | { kind: 'hook'; id: number; name: string; args: unknown[] }
  | { kind: 'done'; value: unknown }
  | { kind: 'failed'; failure: CarriedFailure };

const FROM_WORKER_KINDS = new Set(['hook', 'done', 'failed']);
const isOurs = (data: unknown): data is FromWorker =>
  typeof data === 'object' && data !== null && FROM_WORKER_KINDS.has((data as { kind?: unknown }).kind as string);

const isPlain = (value: unknown) => value === null || ['string', 'number', 'boolean'].includes(typeof value);

function carry(error: unknown): CarriedFailure {
  if (typeof error === 'string') return { text: error };
  if (!(error instanceof Error)) return { text: String(error) };
  const fields = Object.fromEntries(Object.entries(error).filter(([, value]) => isPlain(value)));
  return { text: error.message, name: error.name, fields };
}

/**
 * Error classes whose instances keep their kind across, under the name their
 * instances carry (`{ MergeSourceError }`: a record, as class names do not
 * survive minifying).
 */
export type ErrorKinds = Record<string, abstract new (...args: never[]) => Error>;

/**
 * The failure as the other side threw it: a text stays a text, an error
 * becomes an Error of that name and fields, of its own class when `kinds`
 * names it.
 */
function uncarry({ text, name, fields }: CarriedFailure, kinds: ErrorKinds = {}): unknown {
  if (name === undefined) return text;
  const error = Object.assign(new Error(text), fields);
  error.name = name;
  if (Object.hasOwn(kinds, name)) Object.setPrototypeOf(error, kinds[name].prototype);
  return error;
}

/** The buffers of the byte arrays and pictures in `value` (one level into arrays and records). */
export function transferablesOf(value: unknown, found: Set<Transferable> = new Set(), depth = 0): Transferable[] {
  if (value instanceof ArrayBuffer) found.add(value);
  else if (ArrayBuffer.isView(value) && value.buffer instanceof ArrayBuffer) found.add(value.buffer);
  else if (typeof ImageBitmap !== 'undefined' && value instanceof ImageBitmap) found.add(value);
  else if (depth < 2 && Array.isArray(value)) value.forEach((item) => transferablesOf(item, found, depth + 1));
  else if (depth < 2 && value !== null && typeof value === 'object' && Object.getPrototypeOf(value) === Object.prototype)
    Object.values(value).forEach((item) => transferablesOf(item, found, depth + 1));
  return [...found];
}

/** The buffer of `bytes` to hand over, when the bytes are all of it; otherwise they travel as a copy. */
export const handOver = (bytes: Uint8Array): Transferable[] =>
  bytes.buffer instanceof ArrayBuffer && bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? [bytes.buffer] : [];

type FindEngine = (table: string | undefined, name: string) => Promise<Engine<never, never> | undefined>;

/**
 * Serves `table` on `end` (in a worker: its global scope). Results and hook
 * arguments are handed over, not copied: the worker keeps nothing it sends.
 */
export const serveEngines = (table: EngineTable, end: MessageEnd = self as unknown as MessageEnd): void =>
  serve(async (_, name) => table[name], () => {}, end);

/** Each table of a worker serving several, loaded when it is first named. */
export type EngineTableLoaders = Record<string, () => Promise<EngineTable>>;

// Marks a scope already served: a worker's script run twice must not answer every call twice.
const SERVED = Symbol.for('engine tables served');

/** Serves the tables of `loaders`, each call going to the table it names; once for each `end`. */
export function serveTables(loaders: EngineTableLoaders, end: MessageEnd = self as unknown as MessageEnd): void {
  const marked = end as MessageEnd & { [SERVED]?: true };
  if (marked[SERVED]) return;
  marked[SERVED] = true;
  const loaded = new Map<string, Promise<EngineTable>>();
  const load = (table: string) => {
    if (!Object.hasOwn(loaders, table)) return Promise.reject(new Error(`No engine table named ${table}`));
    if (!loaded.has(table)) loaded.set(table, loaders[table]());
    return loaded.get(table) as Promise<EngineTable>;
  };
  serve(
    async (table, name) => (await load(table ?? ''))[name],
    // A table that fails to load fails the call that names it.
    (table) => void load(table).catch(() => {}),
    end,
  );
}

function serve(find: FindEngine, preload: (table: string) => void, end: MessageEnd): void {
  const waiting = new Map<number, { resolve(value: unknown): void; reject(error: unknown): void }>();
  let nextId = 1;
  const post = (message: FromWorker) => end.postMessage(message, message.kind === 'failed' ? [] : transferablesOf(message.kind === 'hook' ? message.args : message.value));
  end.addEventListener('message', ({ data }: MessageEvent<ToWorker>) => {
    if (data.kind === 'answer') {
      const pending = waiting.get(data.id);
      waiting.delete(data.id);
      if (data.failure) pending?.reject(uncarry(data.failure));
      else pending?.resolve(data.value);
      return;
    }
    if (data.kind === 'load') return preload(data.table);
    const hooks = Object.fromEntries(
      data.hooks.map((name) => [
        name,
        (...args: unknown[]) =>
          new Promise((resolve, reject) => {
            const id = nextId++;
            waiting.set(id, { resolve, reject });
            post({ kind: 'hook', id, name, args });
          }),
      ]),
    );
    const run = find(data.table, data.name).then((engine) => {
      if (!engine) throw new Error(`No engine named ${data.name}`);
      return engine(data.input as never, hooks as never);
    });
    run.then(
      (value) => post({ kind: 'done', value }),
      (error) => post({ kind: 'failed', failure: carry(error) }),
    );
  });
}

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type HookTable = Record<string, (...args: any[]) => unknown>;

/**
 * How long a worker that has answered a call waits for the next one before it
 * ends. Kept, it starts no module again and runs the engine's code already
 * compiled: a second run of the same engine takes about half the time.
 */
export const KEPT_FOR_MS = 30_000;

/** Engine calls in workers, and a way to have one started before the first call. */
export type WorkerCall<T extends EngineTable> = EngineCall<T> & {
  /**
   * Starts a worker now, so its module is loaded when the first call comes;
   * it and the workers that answer wait for calls without end until the
   * returned release is called (by every holder).
   */
  prepare(): () => void;
};

/**
 * Engine calls of table T in workers: `spawn` starts one when none is waiting,
 * and a worker that answered waits `keptFor` ms for the next call (one at a
 * time; calls at once get workers of their own). Hooks answer back on this
 * side; what a hook returns is handed over to the worker. Failures of the
 * classes in `kinds` arrive as instances of their class. `table` names T
 * among the tables of a worker that serves several.
 */
export function inWorker<T extends EngineTable>(
  startWorker: () => WorkerLike,
  kinds: ErrorKinds = {},
  keptFor = KEPT_FOR_MS,
  table?: string,
): WorkerCall<T> {
  const spawn = () => {
    const worker = startWorker();
    if (table !== undefined) worker.postMessage({ kind: 'load', table } satisfies ToWorker, []);
    return worker;
  };
  let waiting: { worker: WorkerLike; ends: ReturnType<typeof setTimeout> | null; drop: () => void } | null = null;
  let holders = 0;
  const endLater = (drop: () => void) => {
    if (holders > 0) return null;
    const ends = setTimeout(drop, keptFor);
    // In Node a waiting worker does not hold the process open.
    (ends as { unref?(): void }).unref?.();
    return ends;
  };
  const take = () => {
    if (!waiting) return spawn();
    const { worker, ends, drop } = waiting;
    waiting = null;
    if (ends) clearTimeout(ends);
    worker.removeEventListener('error', drop);
    return worker;
  };
  const keep = (worker: WorkerLike) => {
    if (waiting || (keptFor <= 0 && holders === 0)) return worker.terminate();
    // Ends when its time is up, or when it fails while waiting: a failed worker is not handed a call.
    const drop = () => {
      if (waiting?.worker === worker) {
        if (waiting.ends) clearTimeout(waiting.ends);
        waiting = null;
      }
      worker.terminate();
    };
    worker.addEventListener('error', drop);
    waiting = { worker, ends: endLater(drop), drop };
  };
  const prepare = () => {
    holders++;
    if (!waiting) keep(spawn());
    else if (waiting.ends) {
      clearTimeout(waiting.ends);
      waiting.ends = null;
    }
    let released = false;
    return () => {
      if (released) return;
      released = true;
      holders--;
      if (waiting && !waiting.ends) waiting.ends = endLater(waiting.drop);
    };
  };
  const call = ((name: string, input: unknown, hooks: HookTable = {}, transfer: Transferable[] = []) =>
    new Promise((resolve, reject) => {
      const worker = take();
      let ended = false;
      const end = (settle: () => void, sound: boolean) => {
        if (ended) return;
        ended = true;
        worker.removeEventListener('message', onMessage);
        worker.removeEventListener('error', onError);
        if (sound) keep(worker);
        else worker.terminate();
        settle();
      };
      const answer = (id: number, outcome: Promise<unknown>) =>
        outcome.then(
          (value) => !ended && worker.postMessage({ kind: 'answer', id, value } satisfies ToWorker, transferablesOf(value)),
          (error) => !ended && worker.postMessage({ kind: 'answer', id, failure: carry(error) } satisfies ToWorker, []),
        );
      const onMessage = ({ data }: MessageEvent<FromWorker>) => {
        // A library in the worker may speak on the same port (PDF.js announces itself): not ours.
        if (!isOurs(data)) return;
        if (data.kind === 'done') end(() => resolve(data.value), true);
        else if (data.kind === 'failed') end(() => reject(uncarry(data.failure, kinds)), true);
        else {
          const hook = hooks[data.name];
          answer(data.id, hook ? Promise.resolve().then(() => hook(...data.args)) : Promise.reject(new Error(`No hook named ${data.name}`)));
        }
      };
      // A worker that cannot start (its script missing or broken) ends the call with the reason.
      const onError = (event: ErrorEvent) => end(() => reject(new Error(event.message || `The ${name} worker failed to start`)), false);
      worker.addEventListener('message', onMessage as (event: MessageEvent & ErrorEvent) => void);
      worker.addEventListener('error', onError as (event: MessageEvent & ErrorEvent) => void);
      worker.postMessage({ kind: 'call', table, name, input, hooks: Object.keys(hooks) } satisfies ToWorker, transfer);
    })) as unknown as EngineCall<T>;
  return Object.assign(call, { prepare });
}
