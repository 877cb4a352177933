// Recognizers kept a while after a run, for the next run in the same language.
// The web view compiles the engine's hot code anew in each worker, and it gets
// there only after several pages: a fresh worker reads its first page two to
// three times slower than one that has read a few. A worker that has read is
// therefore handed back, not ended, and ends after a minute without work.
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
}

const nowhere = () => {};

/**
 * Takes recognizers for runs: a waiting one of the run's language when there
 * is one, else a new one from `start`. What it hands out has `release`, which
 * gives an idle recognizer back; `terminate` ends it as before. Taking one for
 * another language ends every waiting one at once, so no more than one run's
 * workers are ever kept.
 */
export function recognizerPool(start: Start, idleSeconds = IDLE_SECONDS, timers: Timers = globalThis): Start {
  const waiting: Kept[] = [];

  const end = (kept: Kept) => {
    const at = waiting.indexOf(kept);
    if (at >= 0) waiting.splice(at, 1);
    timers.clearTimeout(kept.timer);
    kept.recognizer.terminate().catch((error: unknown) => console.error('Failed to end the OCR worker:', error));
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
        kept.logTo = nowhere;
        waiting.push(kept);
        kept.timer = timers.setTimeout(() => end(kept), idleSeconds * 1000);
      },
    };
  };

  return async (language, logger) => {
    for (const other of waiting.filter((kept) => kept.language !== language)) end(other);
    // Taken before the first wait, so recognizers taken together never share one.
    const kept = waiting.shift();
    if (kept) {
      timers.clearTimeout(kept.timer);
      return handOut(kept, logger);
    }
    const made: Kept = { language, recognizer: null as unknown as Recognizer, logTo: logger };
    made.recognizer = await start(language, (record) => made.logTo(record));
    return handOut(made, made.logTo);
  };
}
