import { createCanvas } from '@napi-rs/canvas';
import { degrees, PDFDocument, type PDFPage } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { loadPdfjs, openInNode } from '../../testing/pdfjsNode';
import { DEFAULT_DPI, MAX_DPI, MAX_PIXELS, MIN_DPI, pictureResolution, recognitionScale } from './pageResolution';

const png = (width: number, height: number) => createCanvas(width, height).encode('png');

/** The picture resolution the renderer's operator list gives for a page drawn by `draw`. */
async function resolutionOf(draw: (doc: PDFDocument, page: PDFPage) => Promise<void>): Promise<number | null> {
  const doc = await PDFDocument.create();
  const page = doc.addPage([595, 842]);
  await draw(doc, page);
  const pdfjs = await loadPdfjs();
  const opened = await (await openInNode(await doc.save())).getPage(1);
  return pictureResolution(await opened.getOperatorList(), pdfjs.OPS);
}

describe('pictureResolution', () => {
  it.each([
    ['a 200 dpi scan filling the page', async (doc: PDFDocument, page: PDFPage) => {
      page.drawImage(await doc.embedPng(await png(1654, 2339)), { x: 0, y: 0, width: 595, height: 842 });
    }, 200],
    ['a 300 dpi picture on part of the page', async (doc: PDFDocument, page: PDFPage) => {
      page.drawImage(await doc.embedPng(await png(600, 300)), { x: 100, y: 300, width: 144, height: 72 });
    }, 300],
    ['a picture drawn turned a quarter', async (doc: PDFDocument, page: PDFPage) => {
      page.drawImage(await doc.embedPng(await png(500, 250)), { x: 400, y: 100, width: 180, height: 90, rotate: degrees(90) });
    }, 200],
    ['a large 150 dpi picture beside a small fine logo: the one covering most decides', async (doc: PDFDocument, page: PDFPage) => {
      page.drawImage(await doc.embedPng(await png(1000, 1000)), { x: 10, y: 10, width: 36, height: 36 });
      page.drawImage(await doc.embedPng(await png(1000, 1250)), { x: 60, y: 60, width: 480, height: 600 });
    }, 150],
    ['a picture inside a placed page, drawn at half size', async (doc: PDFDocument, page: PDFPage) => {
      const inner = await PDFDocument.create();
      const innerPage = inner.addPage([595, 842]);
      innerPage.drawImage(await inner.embedPng(await png(1654, 2339)), { x: 0, y: 0, width: 595, height: 842 });
      const [placed] = await doc.embedPdf(await inner.save());
      page.drawPage(placed, { x: 0, y: 0, xScale: 0.5, yScale: 0.5 });
    }, 400],
  ])('%s', async (_, draw, dpi) => {
    expect(await resolutionOf(draw)).toBeCloseTo(dpi, 0);
  });

  it('finds none on a page without pictures', async () => {
    expect(await resolutionOf(async (_, page) => void page.drawRectangle({ x: 10, y: 10, width: 100, height: 100 }))).toBeNull();
  });
});

describe('recognitionScale', () => {
  it.each([
    ['a scan at 200 dpi', 200, 200],
    ['a scan at 150 dpi, drawn finer', 150, MIN_DPI],
    ['a scan at 400 dpi', 400, 400],
    ['a picture finer than the engine needs', 1200, MAX_DPI],
    ['a page without pictures', null, DEFAULT_DPI],
  ])('%s', (_, pictureDpi, dpi) => {
    expect(recognitionScale(pictureDpi, 595, 842) * 72).toBeCloseTo(dpi, 9);
  });

  it('keeps a huge page within the canvas budget', () => {
    const scale = recognitionScale(300, 5000, 5000);
    expect(5000 * scale * 5000 * scale).toBeCloseTo(MAX_PIXELS, -3);
  });
});
