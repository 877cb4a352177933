// Worker entry and its table: a drawn page encoded as an image file, so the
// compression of large pictures never holds the drawing's thread.
import { serveInWorker } from './engineCalls';

/** A drawing's pixels as the canvas gives them: RGBA, not premultiplied. */
export interface Pixels {
  data: Uint8ClampedArray<ArrayBuffer>;
  width: number;
  height: number;
}

export const imageEngines = serveInWorker({
  async encodeImage({ pixels, type, quality }: { pixels: Pixels; type: string; quality: number }) {
    const surface = new OffscreenCanvas(pixels.width, pixels.height);
    const context = surface.getContext('2d');
    if (!context) throw new Error('No drawing surface for encoding');
    context.putImageData(new ImageData(pixels.data, pixels.width, pixels.height), 0, 0);
    const blob = await surface.convertToBlob({ type, quality });
    return new Uint8Array(await blob.arrayBuffer());
  },
});

export type ImageEngines = typeof imageEngines;
