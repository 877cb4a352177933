// The compression engine's environment inside a Web Worker: PDF.js 4.10 with
// its parser on the worker's thread, and OffscreenCanvas surfaces encoded
// where they are drawn.
import { inWorkerOptions } from '../../shared/pdfjsInWorker';
import type { CompressionEnvironment, DrawingSurface, RendererModule } from './compressPdf';

const encodeJpeg = async (surface: DrawingSurface, quality: number) => {
  const blob = await (surface as unknown as OffscreenCanvas).convertToBlob({ type: 'image/jpeg', quality });
  return new Uint8Array(await blob.arrayBuffer());
};

const makeSurface = (width: number, height: number) => new OffscreenCanvas(width, height) as unknown as DrawingSurface;

export const workerCompression: CompressionEnvironment = {
  async loadRenderer() {
    const [pdfjs, options] = await Promise.all([import('pdfjs-dist-v4'), inWorkerOptions(() => import('pdfjs-dist-v4/build/pdf.worker.mjs'))]);
    const renderer = pdfjs as RendererModule;
    return {
      version: renderer.version,
      GlobalWorkerOptions: renderer.GlobalWorkerOptions,
      getDocument: (params) => renderer.getDocument({ ...params, ...options }),
    };
  },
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
