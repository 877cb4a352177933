// Recognizers kept a while after a run, for the next run in the same language.
// The web view compiles the engine's hot code anew in each worker, and it gets
// there only after several pages: a fresh worker reads its first page two to
// three times slower than one that has read a few. A worker that has read is
// therefore handed back, not ended, and ends after a minute without work.
// One is also started ahead, when the tool shows a language (`prepare`), so
// the worker's start is over by the time the user presses Start, and it reads
// a small picture meanwhile (`warmUp`) so the engine's code is optimised then.
import type { Recognizer, RecognizerLog } from './ocrTool';

/** How long a handed-back recognizer waits for the next run before it ends. */
export const IDLE_SECONDS = 60;

type Start = (language: string, logger: (record: RecognizerLog) => void) => Promise<Recognizer>;

interface Timers {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
}

interface Kept {
  language: string;
  recognizer: Recognizer;
  /** Where the worker's log records go: the run that holds it, or nowhere while it waits. */
  logTo: (record: RecognizerLog) => void;
  timer?: unknown;
  /** Reading the warm-up picture: its records are nobody's. */
  warming?: boolean;
}

const nowhere = () => {};

/** A recognizer started ahead of a run. */
interface Preparation {
  kept: Kept;
  ready: Promise<unknown>;
  /** A run took it, or another language is wanted now (`dropped`). */
  taken: boolean;
  dropped: boolean;
}

export interface RecognizerPool extends Start {
  /** Starts one recognizer for `language` to wait for the next run, unless one waits or is starting already. */
  prepare(language: string): void;
}

/**
 * Takes recognizers for runs: a waiting one of the run's language when there
 * is one, else the one being prepared for it, else a new one from `start`.
 * What it hands out has `release`, which gives an idle recognizer back;
 * `terminate` ends it as before. Taking or preparing one for another language
 * ends every waiting one at once, so no more than one run's workers are ever kept.
 */
export function recognizerPool(start: Start, idleSeconds = IDLE_SECONDS, timers: Timers = globalThis, warmUp?: (recognizer: Recognizer) => Promise<unknown>): RecognizerPool {
  const waiting: Kept[] = [];
  let preparation: Preparation | null = null;

  const end = (kept: Kept) => {
    const at = waiting.indexOf(kept);
    if (at >= 0) waiting.splice(at, 1);
    timers.clearTimeout(kept.timer);
    kept.recognizer.terminate().catch((error: unknown) => console.error('Failed to end the OCR worker:', error));
  };

  const wait = (kept: Kept) => {
    kept.logTo = nowhere;
    waiting.push(kept);
    kept.timer = timers.setTimeout(() => end(kept), idleSeconds * 1000);
  };

  /** A recognizer being started: its record at once, filled in when `ready` settles. */
  const begin = (language: string, logger: (record: RecognizerLog) => void) => {
    const kept: Kept = { language, recognizer: null as unknown as Recognizer, logTo: logger };
    const ready = start(language, (record) => kept.warming || kept.logTo(record)).then((recognizer) => void (kept.recognizer = recognizer));
    return { kept, ready };
  };

  /** Ends what waits for other languages, and what is being prepared for one. */
  const keepOnly = (language: string) => {
    for (const other of waiting.filter((kept) => kept.language !== language)) end(other);
    if (preparation && preparation.kept.language !== language) {
      preparation.dropped = true;
      preparation = null;
    }
  };

  const handOut = (kept: Kept, logger: (record: RecognizerLog) => void): Recognizer => {
    kept.logTo = logger;
    let out = false;
    return {
      recognize: (image, dpi) => kept.recognizer.recognize(image, dpi),
      terminate: () => {
        out = true;
        return kept.recognizer.terminate();
      },
      release: async () => {
        if (out) return;
        out = true;
        wait(kept);
      },
    };
  };

  const take = async (language: string, logger: (record: RecognizerLog) => void) => {
    keepOnly(language);
    // Taken before the first wait, so recognizers taken together never share one.
    const kept = waiting.shift();
    if (kept) {
      timers.clearTimeout(kept.timer);
      return handOut(kept, logger);
    }
    const prepared = preparation;
    if (prepared) {
      prepared.taken = true;
      preparation = null;
      prepared.kept.logTo = logger;
      // Its failure to start is the run's.
      await prepared.ready;
      return handOut(prepared.kept, logger);
    }
    const { kept: made, ready } = begin(language, logger);
    await ready;
    return handOut(made, logger);
  };

  /** Has a recognizer that no run waits for read `warmUp`'s picture; a run that takes it meanwhile reads after that. */
  const warm = (kept: Kept) => {
    if (!warmUp) return;
    kept.warming = true;
    warmUp(kept.recognizer)
      .catch((error: unknown) => console.info('OCR: the warm-up reading failed:', error))
      .finally(() => (kept.warming = false));
  };

  const prepare = (language: string) => {
    keepOnly(language);
    if (preparation || waiting.length > 0) return;
    const ahead: Preparation = { ...begin(language, nowhere), taken: false, dropped: false };
    preparation = ahead;
    ahead.ready.then(
      () => {
        if (preparation === ahead) preparation = null;
        if (ahead.dropped) end(ahead.kept);
        else if (!ahead.taken) {
          wait(ahead.kept);
          warm(ahead.kept);
        }
      },
      (error: unknown) => {
        if (preparation === ahead) preparation = null;
        if (!ahead.taken) console.info('OCR: the recognizer started ahead did not start; the next run starts its own:', error);
      },
    );
  };

  return Object.assign(take, { prepare });
}
