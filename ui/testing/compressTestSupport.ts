// For this folder's tests: the engine's environment in Node (PDF.js 4.10's
// legacy build and the canvas package it ships with), fixtures made by code,
// and a way to run the independent readers.
import { mkdtempSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  beginText,
  concatTransformationMatrix,
  drawObject,
  endText,
  moveText,
  PDFDocument,
  popGraphicsState,
  pushGraphicsState,
  setFontAndSize,
  setTextRenderingMode,
  showText,
  StandardFonts,
  TextRenderingMode,
  type PDFPage,
} from 'pdf-lib';
import type { CompressionEnvironment, DrawingSurface } from '../advanced/compress/compressPdf';
import type { RendererModule } from '../advanced/compress/renderer';
import type { ImageSource } from '../advanced/compress/imageRecompression';

// The canvas package PDF.js 4.10 itself resolves: its Path2D must match the canvas's.
const requireFromRenderer = createRequire(createRequire(import.meta.url).resolve('pdfjs-dist-v4/package.json'));
interface NodeContext {
  drawImage(image: unknown, x: number, y: number, width: number, height: number): void;
  createImageData(width: number, height: number): { data: Uint8ClampedArray };
  putImageData(data: unknown, x: number, y: number): void;
}
const canvasPackage = requireFromRenderer('@napi-rs/canvas') as {
  createCanvas(width: number, height: number): DrawingSurface & { encode(format: 'jpeg', quality: number): Promise<Buffer> };
  loadImage(bytes: Uint8Array): Promise<unknown>;
};

/** The image drawn at the given size and encoded as JPEG, as the program's canvases do. */
async function recodeImage(source: ImageSource, width: number, height: number, quality: number): Promise<Uint8Array> {
  let image: unknown;
  if ('jpeg' in source) image = await canvasPackage.loadImage(source.jpeg);
  else {
    const full = canvasPackage.createCanvas(source.width, source.height);
    const context = full.getContext('2d', { alpha: true, willReadFrequently: false }) as unknown as NodeContext;
    const data = context.createImageData(source.width, source.height);
    data.data.set(source.rgba);
    context.putImageData(data, 0, 0);
    image = full;
  }
  const target = canvasPackage.createCanvas(width, height);
  (target.getContext('2d', { alpha: false, willReadFrequently: false }) as unknown as NodeContext).drawImage(image, 0, 0, width, height);
  return new Uint8Array(await target.encode('jpeg', Math.round(quality * 100)));
}

export type NodeSurface = ReturnType<typeof canvasPackage.createCanvas>;

/** The engine's steps in Node; `pauses` and `surfaces` record what the run asked for. */
export function nodeEnvironment(overrides: Partial<CompressionEnvironment> = {}) {
  const pauses: number[] = [];
  const surfaces: Array<[number, number]> = [];
  const env: CompressionEnvironment = {
    async loadRenderer() {
      // Node has no workers: with the worker module loaded up front, PDF.js runs it on this thread.
      // @ts-expect-error the worker module ships without types
      await import('pdfjs-dist-v4/legacy/build/pdf.worker.mjs');
      return (await import('pdfjs-dist-v4/legacy/build/pdf.mjs')) as unknown as RendererModule;
    },
    makeSurface(width, height) {
      surfaces.push([width, height]);
      return canvasPackage.createCanvas(width, height);
    },
    encodeJpeg: async (surface, quality) => new Uint8Array(await (surface as NodeSurface).encode('jpeg', Math.round(quality * 100))),
    pause: async (ms) => void pauses.push(ms),
    recodeImage,
    ...overrides,
  };
  return { env, pauses, surfaces };
}

/**
 * Draws a smooth 600 x 600 picture over the whole page, stored unfiltered: about
 * 1 MB in the file that a JPEG of the page holds in a few kilobytes.
 */
export function drawRawPicture(doc: PDFDocument, page: PDFPage): void {
  const side = 600;
  const pixels = new Uint8Array(side * side * 3);
  for (let y = 0; y < side; y++)
    for (let x = 0; x < side; x++) pixels.set([(x * 255) / side, (y * 255) / side, 128], (y * side + x) * 3);
  const ref = doc.context.register(
    doc.context.stream(pixels, { Type: 'XObject', Subtype: 'Image', Width: side, Height: side, ColorSpace: 'DeviceRGB', BitsPerComponent: 8 }),
  );
  const name = page.node.newXObject('Picture', ref);
  const { width, height } = page.getSize();
  page.pushOperators(pushGraphicsState(), concatTransformationMatrix(width, 0, 0, height, 0, 0), drawObject(name), popGraphicsState());
}

/**
 * A scanner's page: a 600 x 600 grey picture with grain over the whole page,
 * stored as Flate with PNG "Up" predictors (as img2pdf and TeX write them),
 * and the recognised line as invisible text over it.
 */
export async function predictedScanPdf(pages: number, line = 'Recognised line'): Promise<Uint8Array> {
  const side = 600;
  const rows = new Uint8Array(side * (side + 1));
  let seed = 7;
  const previous = new Uint8Array(side);
  for (let y = 0; y < side; y++) {
    rows[y * (side + 1)] = 2;
    for (let x = 0; x < side; x++) {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      const value = Math.min(255, Math.max(0, 200 - ((x + y) >> 3) + ((seed >>> 24) % 40) - 20));
      rows[y * (side + 1) + 1 + x] = (value - previous[x]) & 0xff;
      previous[x] = value;
    }
  }
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const image = doc.context.register(
    doc.context.flateStream(rows, {
      Type: 'XObject',
      Subtype: 'Image',
      Width: side,
      Height: side,
      ColorSpace: 'DeviceGray',
      BitsPerComponent: 8,
      DecodeParms: { Predictor: 15, Colors: 1, BitsPerComponent: 8, Columns: side },
    }),
  );
  for (let i = 0; i < pages; i++) {
    const page = doc.addPage([300, 300]);
    const name = page.node.newXObject('Scan', image);
    page.pushOperators(pushGraphicsState(), concatTransformationMatrix(300, 0, 0, 300, 0, 0), drawObject(name), popGraphicsState());
    const fontName = page.node.newFontDictionary('F', font.ref);
    page.pushOperators(
      beginText(),
      setFontAndSize(fontName, 12),
      setTextRenderingMode(TextRenderingMode.Invisible),
      moveText(20, 150),
      showText(font.encodeText(line)),
      endText(),
    );
  }
  return doc.save();
}

/** Pages of the given sizes (points), each with a line of text; `picture` puts a large picture on each. */
export async function makePdf(
  sizes: Array<[number, number]>,
  { picture = false, text = 'Compress fixture' }: { picture?: boolean; text?: string } = {},
): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (const [width, height] of sizes) {
    const page = doc.addPage([width, height]);
    if (picture) drawRawPicture(doc, page);
    page.drawText(text, { x: 10, y: 10, size: 10, font });
  }
  return doc.save();
}

/** Pages like a scan's: a large picture each and no text at all. */
export async function scanPdf(sizes: Array<[number, number]>): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  for (const size of sizes) drawRawPicture(doc, doc.addPage(size));
  return doc.save();
}

/** The smallest well-formed PDF: one empty page, no information entries, nothing for a re-save to gain. */
export function tinyPdf(): Uint8Array {
  const objects = ['<</Type/Catalog/Pages 2 0 R>>', '<</Type/Pages/Kids[3 0 R]/Count 1>>', '<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>'];
  let text = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(text.length);
    text += `${i + 1} 0 obj${body}endobj\n`;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) text += `${String(offset).padStart(10, '0')} 00000 n \n`;
  text += `trailer<</Size ${objects.length + 1}/Root 1 0 R>>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(text);
}

export function scratch(): string {
  return mkdtempSync(join(tmpdir(), 'korvel-compress-test-'));
}

export function writeTemp(folder: string, name: string, bytes: Uint8Array): string {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}
