// The compression engine: a whole PDF in, a smaller one out, in memory.
// "lossless" re-saves the document's objects into object streams; "balanced"
// and "max" also redraw the pictures of pages that show text as smaller JPEGs
// (text, links and vectors stay) and draw each page without text as one JPEG
// with the engine's own renderer (renderer.ts), then keep whichever of that,
// the re-save and the source is smallest. The result is never larger than the
// source. No React, no host calls: the drawing surface and the renderer come
// from a `CompressionEnvironment`, so the same steps run in Node under test.
import { PDFDocument, PDFName, type PDFPage } from 'pdf-lib';
import { DamagedFileError, describeFailure, PasswordProtectedError } from '../../shared/errors';
import { dropUnreachable } from '../../shared/unreachableObjects';
import { imagesDrawnBy, recodableImages, recompressImages, type ImageRecoder } from './imageRecompression';
import { pageShowsText } from './pageContent';
import { loadPdf } from '../../shared/pdfLoad';
import { LOCAL_WORKER_PATH, type RendererModule } from './renderer';

export type CompressionPreset = 'lossless' | 'balanced' | 'max';
export const COMPRESSION_PRESETS: readonly CompressionPreset[] = ['lossless', 'balanced', 'max'];

export interface CompressionProgress {
  phase: 'chunking' | 'compressing';
  progress: number;
  message: string;
}

export type ProgressCallback = (progress: CompressionProgress) => void;

export interface CompressPdfOptions {
  preset?: string;
  onProgress?: ProgressCallback;
}

export interface SettledOptions {
  preset: CompressionPreset;
  onProgress?: ProgressCallback;
}

export interface CompressionStats {
  originalSize: number;
  compressedSize: number;
  ratio: number;
  bytesSaved: number;
  percentageSaved: number;
  presetUsed: CompressionPreset;
  processingTime: number;
  chunksProcessed: number;
}

export interface CompressionResult {
  pdf: Uint8Array;
  stats: CompressionStats;
}

export class CompressionError extends Error {
  override name = 'CompressionError';
  readonly attemptedPreset: string;
  readonly originalSize: number;
  readonly phase?: string;
  readonly underlyingError?: Error;

  constructor(
    message: string,
    details: { attemptedPreset: string; originalSize: number; phase?: string; underlyingError?: Error },
  ) {
    super(message);
    this.attemptedPreset = details.attemptedPreset;
    this.originalSize = details.originalSize;
    if (details.phase !== undefined) this.phase = details.phase;
    if (details.underlyingError !== undefined) this.underlyingError = details.underlyingError;
  }
}

export interface DrawingContext {
  clearRect(x: number, y: number, width: number, height: number): void;
}
export interface DrawingSurface {
  width: number;
  height: number;
  getContext(kind: '2d', settings: { alpha: boolean; willReadFrequently: boolean }): DrawingContext | null;
}

export interface CompressionEnvironment extends ImageRecoder {
  loadRenderer(): Promise<RendererModule>;
  makeSurface(width: number, height: number): DrawingSurface;
  encodeJpeg(surface: DrawingSurface, quality: number): Promise<Uint8Array>;
  pause(ms: number): Promise<void>;
}



const MIB = 1048576;

export function presetQuality(preset: string): number {
  if (preset === 'lossless') return 1;
  if (preset === 'max') return 0.5;
  return 0.7;
}

export interface PictureSettings {
  resolution: number;
  quality: number;
  longestSide: number;
  pauseMs: number;
  /** Extra pause after every tenth page (largest sources only). */
  tenthPagePauseMs: number;
}

/** Resolution, JPEG quality, pixel cap and pauses for "balanced" or "max", by source size. */
export function pictureSettings(preset: CompressionPreset, originalSize: number): PictureSettings {
  const q = presetQuality(preset);
  const max = preset === 'max';
  if (originalSize > 50 * MIB)
    return {
      resolution: max ? 50 : 75,
      quality: Math.min(q, max ? 0.35 : 0.5),
      longestSide: 1536,
      pauseMs: 100,
      tenthPagePauseMs: 200,
    };
  if (originalSize > 20 * MIB)
    return { resolution: max ? 72 : 120, quality: max ? q * 0.75 : q, longestSide: 2560, pauseMs: 50, tenthPagePauseMs: 0 };
  if (originalSize > 10 * MIB)
    return { resolution: max ? 100 : 150, quality: q, longestSide: 4096, pauseMs: 10, tenthPagePauseMs: 0 };
  return { resolution: max ? 120 : 150, quality: q, longestSide: 4096, pauseMs: 10, tenthPagePauseMs: 0 };
}

/** The rendering scale and pixel size of a page of W x H points, capped at `longestSide` pixels. */
export function pagePixelSize(width: number, height: number, resolution: number, longestSide: number) {
  let scale = Math.min(resolution / 72, 2.5);
  let pixelWidth = Math.floor(width * scale);
  let pixelHeight = Math.floor(height * scale);
  if (pixelWidth > longestSide || pixelHeight > longestSide) {
    scale *= Math.min(longestSide / pixelWidth, longestSide / pixelHeight);
    pixelWidth = Math.floor(width * scale);
    pixelHeight = Math.floor(height * scale);
  }
  return { scale, pixelWidth, pixelHeight };
}

export function reportProgress(callback: ProgressCallback | undefined, progress: CompressionProgress): void {
  if (callback) callback(progress);
}

const reduction = (newSize: number, size: number) => ((1 - newSize / size) * 100).toFixed(1);

function statsFor(originalSize: number, compressedSize: number, preset: CompressionPreset, startedAt: number): CompressionStats {
  const bytesSaved = originalSize - compressedSize;
  return {
    originalSize,
    compressedSize,
    ratio: compressedSize / originalSize,
    bytesSaved,
    percentageSaved: (bytesSaved / originalSize) * 100,
    presetUsed: preset,
    processingTime: Math.round(performance.now() - startedAt),
    chunksProcessed: 1,
  };
}

/** Opens `bytes` with the parser the environment loaded on this thread. */
async function openWithRenderer(renderer: RendererModule, bytes: Uint8Array) {
  renderer.GlobalWorkerOptions.workerSrc = LOCAL_WORKER_PATH;
  return await renderer.getDocument({ data: bytes.slice() }).promise;
}

// PDF.js draws no annotation into the picture: the page keeps them as its own.
const WITHOUT_ANNOTATIONS = 0;

/**
 * Puts the picture of the page's shown part, `view`, drawn unturned, in place
 * of its content and resources. Everything else of the page stays: its object
 * (links to it stay valid), boxes, rotation, annotations, structure entries.
 */
async function turnIntoPicture(doc: PDFDocument, page: PDFPage, jpeg: Uint8Array, [x0, y0, x1, y1]: number[]) {
  const picture = await doc.embedJpg(jpeg);
  await picture.embed();
  const { context } = doc;
  const { node } = page;
  node.set(PDFName.of('Resources'), context.obj({ XObject: { Picture: picture.ref } }));
  const content = `q ${x1 - x0} 0 0 ${y1 - y0} ${x0} ${y0} cm /Picture Do Q`;
  node.set(PDFName.of('Contents'), context.register(context.flateStream(content)));
  // A group or thumbnail of the old drawing says nothing true of the picture.
  node.delete(PDFName.of('Group'));
  node.delete(PDFName.of('Thumb'));
}

/** Draws the given pages (0-based) with the renderer and puts each picture in its page's place. */
async function drawPages(
  env: CompressionEnvironment,
  source: Uint8Array,
  doc: PDFDocument,
  pagesToDraw: number[],
  settings: PictureSettings,
  progress: (value: number, message: string) => void,
  [from, to]: [number, number],
): Promise<void> {
  const renderer = await env.loadRenderer();
  const rendered = await openWithRenderer(renderer, source);
  const pageCount = doc.getPageCount();
  const pages = doc.getPages();
  try {
    for (const [done, index] of pagesToDraw.entries()) {
      const p = index + 1;
      progress(Math.round(from + ((done + 1) / pagesToDraw.length) * (to - from)), `Compressing page ${p}/${pageCount}...`);
      const page = await rendered.getPage(p);
      // Drawn unturned: the page keeps its rotation, and its annotations their places.
      const { width, height } = page.getViewport({ scale: 1, rotation: 0 });
      const { scale, pixelWidth, pixelHeight } = pagePixelSize(width, height, settings.resolution, settings.longestSide);
      const surface = env.makeSurface(pixelWidth, pixelHeight);
      const context = surface.getContext('2d', { alpha: false, willReadFrequently: false });
      if (!context) throw new Error('Failed to get canvas context');
      try {
        const viewport = page.getViewport({ scale, rotation: 0 });
        await page.render({ canvasContext: context, viewport, annotationMode: WITHOUT_ANNOTATIONS }).promise;
        const jpeg = await env.encodeJpeg(surface, settings.quality);
        if (jpeg.byteLength === 0) throw new Error(`page ${p} could not be encoded as a picture`);
        await turnIntoPicture(doc, pages[index], jpeg, page.view);
      } finally {
        // Hand the pixel memory back before the next page.
        surface.width = 0;
        surface.height = 0;
        context.clearRect(0, 0, 1, 1);
      }
      await env.pause(settings.pauseMs);
      if (settings.tenthPagePauseMs > 0 && p % 10 === 0) await env.pause(settings.tenthPagePauseMs);
    }
  } finally {
    await rendered.destroy();
  }
}

/** The longest pixel side an image needs at the preset's resolution on the document's largest page. */
function neededImageSide(doc: PDFDocument, settings: PictureSettings): number {
  const largest = Math.max(1, ...doc.getPages().map((page) => Math.max(page.getWidth(), page.getHeight())));
  return Math.min(settings.longestSide, Math.ceil((largest * settings.resolution) / 72));
}

export async function compressWithPreset(
  source: Uint8Array,
  { preset, onProgress }: SettledOptions,
  env: CompressionEnvironment,
): Promise<CompressionResult> {
  const startedAt = performance.now();
  const size = source.byteLength;
  const progress = (value: number, message: string) =>
    reportProgress(onProgress, { phase: 'compressing', progress: value, message });
  console.log(`[Compressor] Starting compression with preset: ${preset}`);
  console.log(`[Compressor] File size: ${(size / 1024 / 1024).toFixed(2)} MB`);

  progress(0, 'Loading PDF...');
  const loaded = await loadPdf(source, { ignoreEncryption: true, throwOnInvalidObject: false });
  // Without its password nothing of an encrypted file can be rewritten soundly.
  if (loaded.isEncrypted) throw new PasswordProtectedError();
  // pdf-lib loads a file without a page tree; such a file has nothing to compress.
  try {
    loaded.getPageCount();
  } catch {
    throw new DamagedFileError();
  }

  progress(20, 'Optimizing PDF structure...');
  const resaved = await loaded.save({ useObjectStreams: true, addDefaultPage: false });
  const resavedReduction = reduction(resaved.byteLength, size);
  progress(40, `Lossless optimization: ${resavedReduction}% reduction`);
  // A "compressed" file is never larger than its source: then the source's own bytes are the result.
  const smallerOf = (candidate: Uint8Array) => (candidate.byteLength < size ? candidate : source.slice());

  if (preset === 'lossless') {
    console.log(`[Compressor] Lossless preset - returning early with ${resavedReduction}% reduction`);
    progress(100, 'Lossless compression complete');
    const chosen = smallerOf(resaved);
    return { pdf: chosen, stats: statsFor(size, chosen.byteLength, preset, startedAt) };
  }

  console.log(
    `[Compressor] Preset "${preset}" - proceeding to image compression (lossless saved ${resavedReduction}%, but will try for more)`,
  );
  progress(45, 'Starting image compression...');
  const settings = pictureSettings(preset, size);
  console.log(
    `[Compressor] Image compression settings: DPI=${settings.resolution}, quality=${settings.quality}, preset quality=${presetQuality(preset)}`,
  );

  // Pages that show text stay real pages (text, links, vectors kept) and only their
  // pictures are redrawn smaller; pages without any text become one picture each.
  const pages = loaded.getPages();
  const pagesToDraw = pages.flatMap((page, index) => (pageShowsText(page) ? [] : [index]));
  const keptPages = pages.filter((_, index) => !pagesToDraw.includes(index));
  const keptImages = imagesDrawnBy(loaded.context, keptPages);
  const hasImages = recodableImages(loaded.context, keptImages).length > 0;
  if (pagesToDraw.length === 0 && !hasImages) {
    console.log('[Compressor] Every page keeps its text and holds no picture to redraw: nothing more to gain');
    progress(100, 'Compression complete');
    const chosen = smallerOf(resaved);
    return { pdf: chosen, stats: statsFor(size, chosen.byteLength, preset, startedAt) };
  }
  // Page drawing and picture redrawing share the progress from 45 to 90.
  const split = pagesToDraw.length === 0 ? 45 : hasImages ? 70 : 90;
  if (pagesToDraw.length > 0) await drawPages(env, source, loaded, pagesToDraw, settings, progress, [45, split]);
  dropUnreachable(loaded.context);
  await recompressImages(loaded.context, keptImages, env, {
    longestSide: neededImageSide(loaded, settings),
    quality: settings.quality,
    onImage: (done, total) => progress(Math.round(split + (done / total) * (90 - split)), `Compressing image ${done}/${total}...`),
  });
  progress(90, 'Finalizing compression...');
  const pictures = await loaded.save({ useObjectStreams: true, addDefaultPage: false });
  progress(95, `Image compression: ${reduction(pictures.byteLength, size)}% reduction`);

  let chosen: Uint8Array;
  if (pictures.byteLength < resaved.byteLength && pictures.byteLength < size) chosen = pictures;
  else chosen = smallerOf(resaved);
  progress(100, 'Compression complete');
  return { pdf: chosen, stats: statsFor(size, chosen.byteLength, preset, startedAt) };
}

const messageOf = (error: unknown) =>
  error instanceof Error ? error.message : typeof error === 'string' ? error : '';

/** Makes `source` smaller with the chosen preset ("balanced" when none is given). */
export async function compressPdf(
  source: ArrayBuffer | Uint8Array,
  options: CompressPdfOptions = {},
  env: CompressionEnvironment,
): Promise<CompressionResult> {
  if (!(source instanceof ArrayBuffer) && !(source instanceof Uint8Array))
    throw new TypeError('pdfBuffer must be an ArrayBuffer');
  const bytes = source instanceof Uint8Array ? source : new Uint8Array(source);
  if (bytes.byteLength === 0) throw new CompressionError('Empty PDF buffer', { attemptedPreset: 'lossless', originalSize: 0 });
  const preset = options.preset || 'balanced';
  if (!COMPRESSION_PRESETS.includes(preset as CompressionPreset))
    throw new RangeError(`Invalid preset: ${preset}. Must be 'lossless', 'balanced', or 'max'.`);

  reportProgress(options.onProgress, { phase: 'chunking', progress: 0, message: 'Initializing compression...' });
  try {
    return await compressWithPreset(bytes, { preset: preset as CompressionPreset, onProgress: options.onProgress }, env);
  } catch (error) {
    throw new CompressionError(`Failed to compress PDF: ${describeFailure(error)}`, {
      attemptedPreset: preset,
      originalSize: bytes.byteLength,
      phase: 'compressing',
      underlyingError: new Error(`PDF compression failed: ${messageOf(error) || 'Unknown error'}`),
    });
  }
}

export interface CompressHooks {
  progress(progress: CompressionProgress): Promise<void>;
}

/** The engine as a worker serves it, on `env`; its progress reaches the caller through the `progress` hook. */
export const compressEngine =
  (env: CompressionEnvironment) =>
  ([source, preset]: [Uint8Array, string | undefined], hooks: CompressHooks): Promise<CompressionResult> =>
    compressPdf(source, { preset, onProgress: (progress) => void hooks.progress(progress) }, env);
