// The searchable layer of an OCR copy: every recognised word drawn as invisible
// text where it stands in the page picture, so it can be selected and found.
import { rgb, type PDFPage } from 'pdf-lib';

/** A word's box in pixels of the page picture, y growing downwards. */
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

export interface PixelSize {
  width: number;
  height: number;
}

export interface WordPlacement {
  text: string;
  /** Baseline start in points, y growing upwards. */
  x: number;
  y: number;
  size: number;
}

/**
 * Where each word goes on a page of `pageSize` points whose picture was drawn
 * at `viewport` pixels. The baseline sits on the box's bottom edge and the size
 * is four fifths of the box height; blank words are left out.
 */
export function placeWords(words: readonly OcrWord[], pageSize: PixelSize, viewport: PixelSize): WordPlacement[] {
  const sx = pageSize.width / viewport.width;
  const sy = pageSize.height / viewport.height;
  return words
    .filter((word) => word.text.trim() !== '')
    .map(({ text, bbox }) => ({
      text,
      x: bbox.x0 * sx,
      y: pageSize.height - bbox.y1 * sy,
      size: 0.8 * (bbox.y1 - bbox.y0) * sy,
    }));
}

/**
 * Draws the words on `page` in the writing library's default font (Helvetica,
 * WinAnsi): a character outside that code page makes the library throw, naming it.
 */
export function drawTextLayer(page: PDFPage, words: readonly OcrWord[], viewport: PixelSize): void {
  for (const { text, x, y, size } of placeWords(words, page.getSize(), viewport)) {
    page.drawText(text, { x, y, size, color: rgb(0, 0, 0), opacity: 0 });
  }
}
