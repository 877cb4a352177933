// The compression engine's environment inside a Web Worker: its renderer with
// the parser on the worker's thread, and OffscreenCanvas surfaces encoded
// where they are drawn.
import type { CompressionEnvironment, DrawingSurface } from './compressPdf';
import { loadRendererInWorker } from './renderer';

const encodeJpeg = async (surface: DrawingSurface, quality: number) => {
  const blob = await (surface as unknown as OffscreenCanvas).convertToBlob({ type: 'image/jpeg', quality });
  return new Uint8Array(await blob.arrayBuffer());
};

const makeSurface = (width: number, height: number) => new OffscreenCanvas(width, height) as unknown as DrawingSurface;

export const workerCompression: CompressionEnvironment = {
  loadRenderer: loadRendererInWorker,
  makeSurface,
  encodeJpeg,
  // The pauses let input through on the page's thread; a worker holds none of it.
  pause: async () => {},
  async recodeImage(source, width, height, quality) {
    const bitmap = await createImageBitmap(
      'jpeg' in source
        ? new Blob([source.jpeg as Uint8Array<ArrayBuffer>], { type: 'image/jpeg' })
        : new ImageData(source.rgba as Uint8ClampedArray<ArrayBuffer>, source.width, source.height),
    );
    try {
      const surface = new OffscreenCanvas(width, height);
      const context = surface.getContext('2d', { alpha: false });
      if (!context) throw new Error('Failed to get canvas context');
      // A scan drawn smaller keeps its grain averaged rather than sampled.
      context.imageSmoothingQuality = 'high';
      context.drawImage(bitmap, 0, 0, width, height);
      return await encodeJpeg(surface as unknown as DrawingSurface, quality);
    } finally {
      bitmap.close();
    }
  },
};
