// The searchable layer of an OCR copy: every recognised word drawn as invisible
// text exactly over the word in the page picture, so it can be selected and
// found, and read back in the order of the lines.
import {
  beginText,
  endText,
  popGraphicsState,
  pushGraphicsState,
  setFontAndSize,
  setTextMatrix,
  setTextRenderingMode,
  showText,
  TextRenderingMode,
  type PDFFont,
  type PDFName,
  type PDFOperator,
  type PDFPage,
} from 'pdf-lib';
import type { DocumentFonts } from '../../shared/documentFonts';

/** A box in pixels of the page picture, y growing downwards. */
export interface WordBox {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

export interface OcrWord {
  text: string;
  bbox: WordBox;
}

/** One recognised line: its words in reading order and where its baseline runs. */
export interface OcrLine {
  words: OcrWord[];
  bbox: WordBox;
  /** Two points of the baseline, in pixels; absent when the recogniser found none. */
  baseline?: WordBox | null;
  /** Height of the line's letters above the baseline, in pixels, when known. */
  rowHeight?: number;
}

/** The picture's transform from the page's user space (points) to its pixels, as the renderer gives it. */
export type Transform = readonly [number, number, number, number, number, number];

export interface Point {
  x: number;
  y: number;
}

export interface WordPlacement {
  text: string;
  /** Start of the word on its baseline, in user space. */
  origin: Point;
  /** From the start to the end of the word along the baseline. */
  advance: Point;
  /** One em upwards, perpendicular to the baseline. */
  up: Point;
}

function inverse([a, b, c, d, e, f]: Transform): (p: Point) => Point {
  const det = a * d - b * c;
  if (!det) throw new Error('The page picture has a degenerate transform');
  return ({ x, y }) => ({ x: (d * (x - e) - c * (y - f)) / det, y: (a * (y - f) - b * (x - e)) / det });
}

const median = (values: number[]) => [...values].sort((p, q) => p - q)[Math.floor(values.length / 2)];

/** Where the line's baseline lies at pixel column x. */
function baselineOf(line: OcrLine, words: OcrWord[]): (x: number) => number {
  const base = line.baseline;
  if (base && base.x1 > base.x0 && Number.isFinite(base.y0) && Number.isFinite(base.y1)) {
    const slope = (base.y1 - base.y0) / (base.x1 - base.x0);
    return (x) => base.y0 + slope * (x - base.x0);
  }
  // Without one, most words rest on the line and only a few hang below it.
  const bottom = median(words.map((word) => word.bbox.y1));
  return () => bottom;
}

/**
 * Where each word of `line` goes in user space: all words of the line on one
 * baseline with one size, each stretched from its box's left to its right edge.
 * The picture's transform carries the page's rotation, crop and offset.
 */
export function placeLine(line: OcrLine, pictureTransform: Transform): WordPlacement[] {
  const words = line.words.filter((word) => word.text.trim() !== '' && word.bbox.x1 > word.bbox.x0);
  if (words.length === 0) return [];
  const toPage = inverse(pictureTransform);
  const baseline = baselineOf(line, words);
  const atLeft = baseline(line.bbox.x0);
  // The row height counts the letters above the baseline; capitals fill about three quarters of an em.
  const em = line.rowHeight && line.rowHeight > 0 ? line.rowHeight : Math.max(1, (atLeft - line.bbox.y0) / 0.75);
  return words.map(({ text, bbox }) => {
    const start = { x: bbox.x0, y: baseline(bbox.x0) };
    const end = { x: bbox.x1, y: baseline(bbox.x1) };
    const length = Math.hypot(end.x - start.x, end.y - start.y);
    const upward = { x: start.x + ((end.y - start.y) / length) * em, y: start.y - ((end.x - start.x) / length) * em };
    const origin = toPage(start);
    const to = (p: Point) => {
      const q = toPage(p);
      return { x: q.x - origin.x, y: q.y - origin.y };
    };
    return { text: text.trim(), origin, advance: to(end), up: to(upward) };
  });
}

/**
 * Draws the recognised lines on `page` as invisible text (rendering mode 3:
 * neither filled nor stroked, yet selectable and searchable). The writing
 * library wraps the page's own content in a saved graphics state, so a
 * transform that content leaves behind cannot move the words.
 */
export async function drawTextLayer(page: PDFPage, lines: readonly OcrLine[], pictureTransform: Transform, fonts: DocumentFonts): Promise<void> {
  const placements = lines.flatMap((line) => placeLine(line, pictureTransform));
  if (placements.length === 0) return;
  const keys = new Map<PDFFont, PDFName>();
  const operators: PDFOperator[] = [pushGraphicsState(), beginText(), setTextRenderingMode(TextRenderingMode.Invisible)];
  for (const { text, origin, advance, up } of placements) {
    const font = await fonts.fontFor(text);
    let key = keys.get(font);
    if (!key) keys.set(font, (key = page.node.newFontDictionary(font.name, font.ref)));
    const natural = font.widthOfTextAtSize(text, 1) || 1;
    operators.push(
      setFontAndSize(key, 1),
      setTextMatrix(advance.x / natural, advance.y / natural, up.x, up.y, origin.x, origin.y),
      showText(font.encodeText(text)),
    );
  }
  operators.push(endText(), popGraphicsState());
  page.pushOperators(...operators);
}
