// One page drawn into a drawing surface of its own and encoded as an image
// file: the page images of "Rendering", the export and the batch run. The
// surfaces come from the caller, so the same steps run in Node's tests.
import type { PDFDocumentProxy } from 'pdfjs-dist';

export type ImageType = 'image/png' | 'image/jpeg';

export const JPEG_QUALITY = 0.92;

export interface DrawingSurface<C = unknown> {
  canvas: C;
  context: CanvasRenderingContext2D;
}

export interface DrawingSurfaces<C = unknown> {
  /** A surface of whole pixels, or null when the platform gives no 2D context. */
  create(width: number, height: number): DrawingSurface<C> | null;
  encode(canvas: C, type: ImageType, quality: number): Promise<Uint8Array>;
}

export interface PageImageOptions {
  /** Pixels per PDF point. */
  scale: number;
  type: ImageType;
  /**
   * What lies under the page: a colour filled first, "transparent" for what
   * the page leaves unpainted to stay clear, or none for the library's white.
   */
  background?: string;
}

export const TRANSPARENT = 'transparent';

export interface PageImage {
  bytes: Uint8Array;
  /** In pixels. */
  width: number;
  height: number;
}

/** The encoded page, or null when no surface could be had. */
export async function renderPageImage<C>(
  pdfDoc: PDFDocumentProxy,
  pageNumber: number,
  { scale, type, background }: PageImageOptions,
  surfaces: DrawingSurfaces<C>,
): Promise<PageImage | null> {
  const page = await pdfDoc.getPage(pageNumber);
  const viewport = page.getViewport({ scale });
  const width = Math.floor(viewport.width);
  const height = Math.floor(viewport.height);
  const surface = surfaces.create(width, height);
  if (!surface) return null;
  const { canvas, context } = surface;
  if (background && background !== TRANSPARENT) {
    context.fillStyle = background;
    context.fillRect(0, 0, width, height);
  }
  await page.render({
    canvas: canvas as unknown as HTMLCanvasElement,
    canvasContext: context,
    viewport,
    ...(background === TRANSPARENT && { background: 'rgba(0,0,0,0)' }),
  }).promise;
  page.cleanup();
  return { bytes: await surfaces.encode(canvas, type, JPEG_QUALITY), width, height };
}

function bytesOfDataUrl(url: string): Uint8Array {
  const binary = atob(url.slice(url.indexOf(',') + 1));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The page's canvases: encoded to their text form, then decoded to bytes. */
export const canvasSurfaces: DrawingSurfaces<HTMLCanvasElement> = {
  create(width, height) {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    return context ? { canvas, context } : null;
  },
  encode: async (canvas, type, quality) => {
    const bytes = bytesOfDataUrl(canvas.toDataURL(type, quality));
    // Leave the large backing store to the collector at once.
    canvas.width = 0;
    canvas.height = 0;
    return bytes;
  },
};
