// For tests in Node: PDF.js's legacy build, drawing surfaces from
// @napi-rs/canvas (the canvas PDF.js itself uses in Node), and the page-files
// engine drawing with them, reached as the program reaches its worker.
import { createCanvas, type Canvas } from '@napi-rs/canvas';
import type { PDFDocumentProxy } from 'pdfjs-dist';
import type { DrawingSurfaces } from '../shared/pageImage';
import { pageFileEnginesWith } from '../shared/pageFileEngines';
import { overChannel } from './engines';

type PdfJs = typeof import('pdfjs-dist/legacy/build/pdf.mjs');
let loaded: Promise<PdfJs> | null = null;

export function loadPdfjs(): Promise<PdfJs> {
  // PDF.js 6 expects Promise.withResolvers, which Node 20 lacks.
  const promise = Promise as unknown as { withResolvers?: () => unknown };
  promise.withResolvers ??= function withResolvers() {
    let resolve!: (value: unknown) => void;
    let reject!: (reason: unknown) => void;
    const created = new Promise((yes, no) => {
      resolve = yes;
      reject = no;
    });
    return { promise: created, resolve, reject };
  };
  loaded ??= import('pdfjs-dist/legacy/build/pdf.mjs');
  return loaded;
}

/** Opens bytes as the interface does (with a copy), quietly. */
export async function openInNode(bytes: Uint8Array, password?: string): Promise<PDFDocumentProxy> {
  const pdfjs = await loadPdfjs();
  return (await pdfjs.getDocument({ data: bytes.slice(), password, verbosity: 0 }).promise) as unknown as PDFDocumentProxy;
}

export const nodeSurfaces: DrawingSurfaces<Canvas> = {
  maxPixels: 16384 * 16384,
  create(width, height) {
    const canvas = createCanvas(width, height);
    return { canvas, context: canvas.getContext('2d') as unknown as CanvasRenderingContext2D };
  },
  encode: async (canvas, type, quality) =>
    new Uint8Array(type === 'image/jpeg' ? await canvas.encode('jpeg', Math.round(quality * 100)) : await canvas.encode('png')),
};

/** The page-files engine over a channel, pages drawn in Node on `surfaces`. */
export const pageFilesInNode = <C>(surfaces: DrawingSurfaces<C> = nodeSurfaces as DrawingSurfaces<C>) =>
  overChannel(pageFileEnginesWith({ open: openInNode, surfaces }));
