// The page's recognizers: the runs of the OCR view take them, and the options
// start one ahead for the language they show.
import { createRecognizer } from './recognizer';
import { recognizerPool } from './recognizerPool';

export const recognizers = recognizerPool(createRecognizer);
