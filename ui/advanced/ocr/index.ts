// The "OCR" tool as the workspace and the options column mount it.
export { OcrOptions } from './OcrOptions';
export { OcrView } from './OcrView';
