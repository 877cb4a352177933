// One page drawn into a drawing surface of its own and encoded as an image
// file: the page images of "Rendering", the export and the batch run. The
// surfaces come from the caller, so the same steps run in Node's tests.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { afterPendingEvents } from '../platform/fileSlices';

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
  /** The largest drawing, in pixels (width times height), a surface holds whole. */
  maxPixels: number;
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
  /** The scale drawn at: below the one asked for when that drawing would not fit a surface. */
  scale: number;
}

const pixelsAt = (width: number, height: number, scale: number) => Math.floor(width * scale) * Math.floor(height * scale);

/**
 * The scale for a page of `width` by `height` (at scale 1): `scale` when the
 * drawing fits `maxPixels`, else the largest scale below it that does.
 */
export function fittingScale(width: number, height: number, scale: number, maxPixels: number): number {
  if (pixelsAt(width, height, scale) <= maxPixels) return scale;
  let fit = scale * Math.sqrt(maxPixels / pixelsAt(width, height, scale));
  // Whole pixels round down unevenly: step until the drawing fits.
  while (pixelsAt(width, height, fit) > maxPixels) fit *= 0.999;
  return fit;
}

/** What a page drawn below the scale asked for says about itself. */
export const reducedScaleNote = (pageNumber: number, asked: number, drawn: number) =>
  `Page ${pageNumber} is too large to draw at scale ${asked}; it was drawn at scale ${drawn.toFixed(2)}.`;

const SIGNATURES: Record<ImageType, number[]> = {
  'image/png': [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a],
  'image/jpeg': [0xff, 0xd8, 0xff],
};

/** Whether `bytes` begin as an image file of `type` does and hold more than that beginning. */
export const isEncodedImage = (bytes: Uint8Array, type: ImageType) =>
  bytes.length > SIGNATURES[type].length && SIGNATURES[type].every((byte, i) => bytes[i] === byte);


/** A page drawn, its encoding under way. */
interface DrawnPage {
  width: number;
  height: number;
  scale: number;
  encoded: Promise<Uint8Array>;
}

async function drawPage<C>(
  pdfDoc: PDFDocumentProxy,
  pageNumber: number,
  { scale, type, background }: PageImageOptions,
  surfaces: DrawingSurfaces<C>,
): Promise<DrawnPage | null> {
  const page = await pdfDoc.getPage(pageNumber);
  const whole = page.getViewport({ scale: 1 });
  const drawnScale = fittingScale(whole.width, whole.height, scale, surfaces.maxPixels);
  const viewport = page.getViewport({ scale: drawnScale });
  const width = Math.floor(viewport.width);
  const height = Math.floor(viewport.height);
  const surface = surfaces.create(width, height);
  if (!surface) return null;
  const { canvas, context } = surface;
  if (background && background !== TRANSPARENT) {
    context.fillStyle = background;
    context.fillRect(0, 0, width, height);
  }
  const task = page.render({
    canvas: canvas as unknown as HTMLCanvasElement,
    canvasContext: context,
    viewport,
    ...(background === TRANSPARENT && { background: 'rgba(0,0,0,0)' }),
  });
  // Between its slices of drawing PDF.js waits for the next frame; a page
  // written to a file needs no frames: input gets its turn, then it goes on.
  task.onContinue = afterPendingEvents;
  await task.promise;
  page.cleanup();
  const encoded = surfaces.encode(canvas, type, JPEG_QUALITY);
  // Awaited by whoever takes the page; a page dropped after a failure before it must not fail on its own.
  encoded.catch(() => {});
  return { width, height, scale: drawnScale, encoded };
}

async function encodedImage(pageNumber: number, { width, height, scale, encoded }: DrawnPage, type: ImageType): Promise<PageImage> {
  const bytes = await encoded;
  if (!isEncodedImage(bytes, type)) throw new Error(`Page ${pageNumber} could not be encoded as ${type === 'image/png' ? 'PNG' : 'JPEG'}`);
  return { bytes, width, height, scale };
}

/** Pages drawn ahead of the one being taken, while theirs are encoded. */
const DRAWN_AHEAD = 2;

/**
 * The encoded images of `pageNumbers`, in that order; null for a page that got
 * no surface. A page too large for a surface at `scale` is drawn at the
 * largest scale that fits (see `scale` of its image); an encoder that gives no
 * image file rejects, so an empty file is never written as a page. Each next
 * page is drawn while the ones before it are still being encoded (in workers,
 * in the program), and the drawings waiting hold no more pixels than one
 * surface. `drawing` hears each page as its drawing begins.
 */
export async function* pageImages<C>(
  pdfDoc: PDFDocumentProxy,
  pageNumbers: readonly number[],
  options: PageImageOptions,
  surfaces: DrawingSurfaces<C>,
  drawing: (pageNumber: number) => void = () => {},
): AsyncGenerator<{ pageNumber: number; image: PageImage | null }> {
  const waiting: Array<{ pageNumber: number; drawn: DrawnPage | null }> = [];
  const pixelsWaiting = () => waiting.reduce((sum, { drawn }) => sum + (drawn ? drawn.width * drawn.height : 0), 0);
  const take = async () => {
    const { pageNumber, drawn } = waiting.shift()!;
    return { pageNumber, image: drawn && (await encodedImage(pageNumber, drawn, options.type)) };
  };
  for (const pageNumber of pageNumbers) {
    drawing(pageNumber);
    waiting.push({ pageNumber, drawn: await drawPage(pdfDoc, pageNumber, options, surfaces) });
    while (waiting.length > DRAWN_AHEAD || (waiting.length > 1 && pixelsWaiting() > surfaces.maxPixels)) yield await take();
  }
  while (waiting.length > 0) yield await take();
}
