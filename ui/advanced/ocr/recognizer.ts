// The recognition library's worker for one run, loaded from the program's own
// files and the language data the system installed; nothing comes from the network.
import { createWorker, OEM, type ImageLike } from 'tesseract.js';
import { engineLocations, languageDataAddress, type EngineLocations } from './engineFiles';
import { missingLanguageMessage, stalledLanguageMessage } from './languagePacks';
import { linesOf, type Recognizer, type RecognizerLog } from './ocrTool';

/** How long the worker may take to load its core and language data. */
export const START_LIMIT_SECONDS = 30;

/**
 * Fails at once with a message naming the language and its package when its
 * data is not there, rather than leaving the library to report a fetch error.
 */
export async function checkLanguageData(language: string, locations: EngineLocations, fetchFile: typeof fetch): Promise<void> {
  const response = await fetchFile(languageDataAddress(locations, language));
  await response.body?.cancel();
  if (response.status === 404) throw new Error(missingLanguageMessage(language));
  if (!response.ok) throw new Error(`${missingLanguageMessage(language)} (${response.status})`);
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

export async function createRecognizer(language: string, logger: (record: RecognizerLog) => void): Promise<Recognizer> {
  const { gzip, ...locations } = engineLocations(language, document.baseURI);
  await checkLanguageData(language, { gzip, ...locations }, fetch);
  const starting = createWorker(language, OEM.LSTM_ONLY, {
    ...locations,
    gzip,
    // The worker script is our own file; a blob wrapper around it would only add an origin.
    workerBlobURL: false,
    // The program keeps no state between runs.
    cacheMethod: 'none',
    logger: ({ status, progress }) => logger({ status, progress }),
    // Failures reach the caller as rejected promises; without a handler the library also throws them unhandled.
    errorHandler: () => {},
  });
  const worker = await withStartLimit(starting, START_LIMIT_SECONDS, stalledLanguageMessage(language, START_LIMIT_SECONDS));
  return {
    async recognize(image) {
      const { data } = await worker.recognize(image as ImageLike, {}, { text: true, blocks: true });
      return { text: data.text, lines: linesOf(data as unknown as Parameters<typeof linesOf>[0]) };
    },
    terminate: () => worker.terminate().then(() => undefined),
  };
}
