// The recognition library's worker for one run, loaded from the program's own
// files (and, for languages that do not ship, their data over TLS).
import { createWorker, OEM } from 'tesseract.js';
import { engineLocations } from './engineFiles';
import { wordsOf, type Recognizer, type RecognizerLog } from './ocrTool';

export async function createRecognizer(language: string, logger: (record: RecognizerLog) => void): Promise<Recognizer> {
  const worker = await createWorker(language, OEM.LSTM_ONLY, {
    ...engineLocations(language, document.baseURI),
    // The worker script is our own file; a blob wrapper around it would only add an origin.
    workerBlobURL: false,
    // The program keeps no state between runs.
    cacheMethod: 'none',
    gzip: true,
    logger: ({ status, progress }) => logger({ status, progress }),
    // Failures reach the caller as rejected promises; without a handler the library also throws them unhandled.
    errorHandler: () => {},
  });
  return {
    async recognize(image) {
      const { data } = await worker.recognize(image as HTMLCanvasElement, {}, { text: true, blocks: true });
      return { text: data.text, words: wordsOf(data) };
    },
    terminate: () => worker.terminate().then(() => undefined),
  };
}
