// The page's recognizers: the runs of the OCR view take them, and the options
// start one ahead for the language they show, which warms the engine up.
import { warmUpOnce } from './engineWarmUp';
import { createRecognizer } from './recognizer';
import { IDLE_SECONDS, recognizerPool } from './recognizerPool';

export const recognizers = recognizerPool(createRecognizer, IDLE_SECONDS, globalThis, warmUpOnce);
