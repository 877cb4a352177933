// Worker entry and its table: a drawn page encoded as an image file, so the
// compression of large pictures never holds the page's main thread.
import { serveInWorker } from './engineCalls';

export const imageEngines = serveInWorker({
  async encodeImage({ picture, type, quality }: { picture: ImageBitmap; type: string; quality: number }) {
    const surface = new OffscreenCanvas(picture.width, picture.height);
    const context = surface.getContext('2d');
    if (!context) throw new Error('No drawing surface for encoding');
    context.drawImage(picture, 0, 0);
    picture.close();
    const blob = await surface.convertToBlob({ type, quality });
    return new Uint8Array(await blob.arrayBuffer());
  },
});

export type ImageEngines = typeof imageEngines;
