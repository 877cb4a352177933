// The recognition library's worker for one run, loaded from the program's own
// files and the language data the system installed; nothing comes from the network.
import { createWorker, OEM, PSM, type ImageLike, type RecognizeOptions, type WorkerParams } from 'tesseract.js';
import { engineLocations, languageDataAddress, type EngineLocations } from './engineFiles';
import { damagedLanguageMessage, missingLanguageMessage, stalledLanguageMessage } from './languagePacks';
import { linesOf, type Recognizer, type RecognizerLog } from './ocrTool';

/** How long the worker may take to load its core and language data. */
export const START_LIMIT_SECONDS = 30;

// The engine's own limit on the parts of a data file.
const MOST_PARTS = 1000;

/**
 * Whether `data` has the layout of a language data file: a part count, then
 * each part's offset (-1 for an absent part) in order within the file.
 */
export function isLanguageDataLayout(data: Uint8Array): boolean {
  if (data.byteLength < 4) return false;
  const view = new DataView(data.buffer, data.byteOffset, data.byteLength);
  const parts = view.getInt32(0, true);
  const start = 4 + parts * 8;
  if (parts < 1 || parts > MOST_PARTS || start > data.byteLength) return false;
  let previous = start;
  let present = 0;
  for (let i = 0; i < parts; i++) {
    const offset = Number(view.getBigInt64(4 + i * 8, true));
    if (offset === -1) continue;
    if (offset < previous || offset > data.byteLength) return false;
    previous = offset;
    present++;
  }
  return present > 0;
}

/**
 * The language's data, read once: the program's own for the page's life, the
 * installed data afresh for each run (the recognizers a run starts together
 * share one read). Fails at once with a message naming the language and its
 * package when the data is not there or is plainly damaged (empty, cut short,
 * not such a file), rather than leaving the library to report a fetch error
 * or to stall.
 */
export function languageData(language: string, locations: EngineLocations, fetchFile: typeof fetch): Promise<Uint8Array<ArrayBuffer>> {
  const kept = readData.get(language);
  if (kept) return kept;
  const reading = readLanguageData(language, locations, fetchFile);
  readData.set(language, reading);
  const forget = () => void readData.delete(language);
  reading.then(() => locations.bundled || forget(), forget);
  return reading;
}
const readData = new Map<string, Promise<Uint8Array<ArrayBuffer>>>();

async function readLanguageData(language: string, locations: EngineLocations, fetchFile: typeof fetch): Promise<Uint8Array<ArrayBuffer>> {
  const response = await fetchFile(languageDataAddress(locations, language));
  if (!response.ok) await response.body?.cancel();
  if (response.status === 404) throw new Error(missingLanguageMessage(language));
  if (!response.ok) throw new Error(`${missingLanguageMessage(language)} (${response.status})`);
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (!locations.bundled && !isLanguageDataLayout(bytes)) throw new Error(damagedLanguageMessage(language));
  return bytes;
}

/**
 * `starting`, or a failure after `seconds`; a worker that is ready only after
 * that is ended as it arrives.
 */
export function withStartLimit<T extends { terminate(): Promise<unknown> }>(starting: Promise<T>, seconds: number, message: string): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let late = false;
  starting.then((worker) => late && void worker.terminate().catch(() => {}), () => {});
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      late = true;
      reject(new Error(message));
    }, seconds * 1000);
  });
  return Promise.race([starting, limit]).finally(() => clearTimeout(timer));
}

let compiledEngine: Promise<WebAssembly.Module> | null = null;

/**
 * The recognition engine, compiled once for the page's life. Every worker runs
 * on it, so the web view's optimised code for it, made while the first pages
 * are read, serves every later worker and run; a worker that compiled the
 * engine itself would read its first page several times slower.
 */
export function compiledEngineAt(address: string): Promise<WebAssembly.Module> {
  compiledEngine ??= WebAssembly.compileStreaming(fetch(address)).catch((error: unknown) => {
    compiledEngine = null;
    throw error;
  });
  return compiledEngine;
}

/** Starts compiling the engine ahead of a run. */
export const prepareEngine = () => void compiledEngineAt(engineLocations('eng', document.baseURI).enginePath).catch(() => {});

/** What the page posts to each worker (engineWorker.js takes it): the compiled engine and the language data. */
export interface EngineHandOver {
  engine: WebAssembly.Module;
  data: { address: string; bytes: Uint8Array<ArrayBuffer> };
}

/**
 * Runs `start`, which makes exactly one Worker before it first waits (as the
 * library's `createWorker` does), and posts `handOver` to that Worker ahead
 * of anything else the worker waits for.
 */
export function handingEngine<T extends { terminate(): Promise<unknown> }>(start: () => Promise<T>, handOver: EngineHandOver, scope: { Worker: typeof Worker } = globalThis): Promise<T> {
  const Original = scope.Worker;
  const made: Worker[] = [];
  scope.Worker = class extends Original {
    constructor(...args: ConstructorParameters<typeof Worker>) {
      super(...args);
      made.push(this);
    }
  };
  let starting: Promise<T>;
  try {
    starting = start();
  } finally {
    scope.Worker = Original;
  }
  if (made.length !== 1) {
    starting.then((worker) => worker.terminate(), () => {});
    return Promise.reject(new Error(`The recognition engine could not be handed over (${made.length} workers started)`));
  }
  made[0].postMessage(handOver);
  return starting;
}

export async function createRecognizer(language: string, logger: (record: RecognizerLog) => void): Promise<Recognizer> {
  const locations = engineLocations(language, document.baseURI);
  const bytes = await languageData(language, locations, fetch);
  const { workerPath, corePath, langPath, enginePath } = locations;
  const engine = await compiledEngineAt(enginePath);
  // The library never settles its start when the engine refuses the data; it
  // reports that only to the error handler, so the start fails from there.
  let refused: (reason: Error) => void = () => {};
  const refusal = new Promise<never>((_, reject) => (refused = reject));
  refusal.catch(() => {});
  let started = false;
  const starting = handingEngine(() => createWorker(language, OEM.LSTM_ONLY, {
    workerPath,
    corePath,
    langPath,
    // Every data file is served unpacked.
    gzip: false,
    // The worker script is our own file; a blob wrapper around it would only add an origin.
    workerBlobURL: false,
    // Language data is read afresh for each run, never kept.
    cacheMethod: 'none',
    logger: ({ status, progress }) => logger({ status, progress }),
    // Later failures reach the caller as rejected promises; without a handler the library also throws them unhandled.
    errorHandler: (report: unknown) => {
      if (!started) refused(new Error(`${damagedLanguageMessage(language)} (${String(report)})`));
    },
  }), { engine, data: { address: languageDataAddress(locations, language), bytes } });
  const worker = await withStartLimit(Promise.race([starting, refusal]), START_LIMIT_SECONDS, stalledLanguageMessage(language, START_LIMIT_SECONDS));
  started = true;
  // The page's layout is found as the command line finds it, not read as the
  // library's one block of text: the same words, lines and reading order.
  await worker.setParameters({ tessedit_pageseg_mode: PSM.AUTO }).catch(async (error: unknown) => {
    await worker.terminate().catch(() => {});
    throw error;
  });
  return {
    async recognize(image, dpi) {
      // A picture in a format without a resolution would have the engine guess one, and read otherwise than the command line does from the scan.
      const options: Partial<RecognizeOptions & WorkerParams> = { user_defined_dpi: String(Math.round(dpi)) };
      const { data } = await worker.recognize(image as ImageLike, options, { text: true, blocks: true });
      return { text: data.text, lines: linesOf(data as unknown as Parameters<typeof linesOf>[0]) };
    },
    terminate: () => worker.terminate().then(() => undefined),
  };
}
