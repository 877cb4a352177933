// The engine worker's table of image files: a drawn page encoded, so the
// compression of large pictures never holds the drawing's thread.

/** A drawing's pixels as the canvas gives them: RGBA, not premultiplied. */
export interface Pixels {
  data: Uint8ClampedArray<ArrayBuffer>;
  width: number;
  height: number;
}

export const imageEngines = {
  async encodeImage({ pixels, type, quality }: { pixels: Pixels; type: string; quality: number }) {
    const surface = new OffscreenCanvas(pixels.width, pixels.height);
    const context = surface.getContext('2d');
    if (!context) throw new Error('No drawing surface for encoding');
    context.putImageData(new ImageData(pixels.data, pixels.width, pixels.height), 0, 0);
    const blob = await surface.convertToBlob({ type, quality });
    return new Uint8Array(await blob.arrayBuffer());
  },
};

export type ImageEngines = typeof imageEngines;
