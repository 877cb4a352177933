// PDF.js inside a Web Worker of our own, so drawing pages for a file never
// holds the page's main thread. The library's parser runs in the same worker
// (no second one is started), pages are drawn on OffscreenCanvas, and glyphs
// are drawn from their outlines: a worker has no document to add font faces
// to. Fonts a file leaves out come from the library's own font data, CJK
// text's character maps and pictures it needs WebAssembly for from the
// library's files, all served with the interface's files. Used the same way by
// both bundled versions (4.10 has no WebAssembly decoders and ignores their
// option).
import { libraryDataOptions, STANDARD_FONTS_PATH } from './pdfjsDataPaths';

interface CanvasAndContext {
  canvas: OffscreenCanvas | null;
  context: OffscreenCanvasRenderingContext2D | null;
}

/** The library's scratch canvases (patterns, masks, groups), made without a document. */
export class OffscreenCanvasFactory {
  create(width: number, height: number): CanvasAndContext {
    if (width <= 0 || height <= 0) throw new Error('Invalid canvas size');
    const canvas = new OffscreenCanvas(width, height);
    return { canvas, context: canvas.getContext('2d', { willReadFrequently: true }) };
  }

  reset(target: CanvasAndContext, width: number, height: number): void {
    if (!target.canvas) throw new Error('Canvas is not specified');
    if (width <= 0 || height <= 0) throw new Error('Invalid canvas size');
    target.canvas.width = width;
    target.canvas.height = height;
  }

  destroy(target: CanvasAndContext): void {
    if (!target.canvas) throw new Error('Canvas is not specified');
    target.canvas.width = 0;
    target.canvas.height = 0;
    target.canvas = null;
    target.context = null;
  }
}

/**
 * No colour filters: the library builds them as SVG in a document. They serve
 * transfer functions and high-contrast modes, which then draw unfiltered.
 */
export class NoFilterFactory {
  addFilter = () => 'none';
  addHCMFilter = () => 'none';
  addAlphaFilter = () => 'none';
  addLuminosityFilter = () => 'none';
  addKnockoutFilter = () => 'none';
  addHighlightHCMFilter = () => 'none';
  addSelectionHCMFilter = () => 'none';
  addSelectionFilter = () => 'none';
  createSelectionStyle = () => null;
  destroy(): void {}
}

/** The library's parser module: importing it makes the library run its parser on this thread. */
export type ParserModule = () => Promise<unknown>;

/**
 * The options of `getDocument` for a document drawn in this worker, once the
 * library's parser is loaded here.
 */
export async function inWorkerOptions(loadParser: ParserModule) {
  // The parser module sets globalThis.pdfjsWorker as it loads, and the library
  // then answers its own requests on this thread.
  await loadParser();
  return {
    CanvasFactory: OffscreenCanvasFactory,
    FilterFactory: NoFilterFactory,
    disableFontFace: true,
    useSystemFonts: false,
    isOffscreenCanvasSupported: true,
    standardFontDataUrl: new URL(STANDARD_FONTS_PATH, self.location.href).href,
    ...libraryDataOptions(self.location.href),
  };
}
