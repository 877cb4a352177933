// What other engines use of Watermark's, and its table in the engine worker:
// no views, so a worker may import it.
import { byArgs } from '../../shared/engineCalls';
import { watermarkPdf } from './watermarkEngine';

export { drawStamp, isPngPath, type WatermarkImage } from './watermarkEngine';

/** The watermarked copy. */
export const watermarkEngines = { watermarkPdf: /* @__PURE__ */ byArgs(watermarkPdf) };

export type WatermarkEngines = typeof watermarkEngines;
