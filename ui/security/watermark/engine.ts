// What other engines use of Watermark's: no views, so a worker may import it.
export { drawStamp, isPngPath, type WatermarkImage } from './watermarkEngine';
