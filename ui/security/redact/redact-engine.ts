// Painting redaction boxes over pages. Boxes are drawn on page frames 600 units
// wide and 848.4 tall, in which the page picture is fitted and centred; each box
// is written where it lies on the picture, so it covers what the user saw under it.
import { degrees, PDFDocument, type PDFPage } from 'pdf-lib';
import { hexColor } from '../../shared/colors';

export interface RedactConfig {
  fillColor: string;
  overlayText: string;
}

export interface RedactBox {
  id: string;
  pageIndex: number;
  /** Top-left corner and size, in frame units. */
  x: number;
  y: number;
  width: number;
  height: number;
  config: RedactConfig;
}

declare module '../../shared/events' {
  interface BusEvents {
    'redact-config-change': RedactConfig;
    'start-redact-pdf': RedactConfig;
  }
}

export const initialRedactConfig = (): RedactConfig => ({ fillColor: '#000000', overlayText: '' });

export const FRAME_WIDTH = 600;
export const FRAME_HEIGHT = 600 * 1.414;
/** A drag must be longer than this in both directions to make a box. */
export const MIN_BOX_SIZE = 10;

/** The part of the page a viewer shows (its crop box) and the page's turn, clockwise. */
export interface PageView {
  x: number;
  y: number;
  width: number;
  height: number;
  rotation: 0 | 90 | 180 | 270;
}

export function pageView(page: PDFPage): PageView {
  const { x, y, width, height } = page.getCropBox();
  const turn = (((Math.round(page.getRotation().angle / 90) * 90) % 360) + 360) % 360;
  return { x, y, width, height, rotation: turn as PageView['rotation'] };
}

/** How the page picture sits in the frame: frame units per point, and the centring margins. */
export function pictureFit(view: PageView) {
  const turned = view.rotation % 180 !== 0;
  const shownWidth = turned ? view.height : view.width;
  const shownHeight = turned ? view.width : view.height;
  const scale = Math.min(FRAME_WIDTH / shownWidth, FRAME_HEIGHT / shownHeight);
  return { scale, left: (FRAME_WIDTH - shownWidth * scale) / 2, top: (FRAME_HEIGHT - shownHeight * scale) / 2 };
}

/** A point of the shown page (points from its top-left corner) in the page's own coordinates. */
function shownToPage(view: PageView, u: number, v: number): [number, number] {
  const { x, y, width, height } = view;
  switch (view.rotation) {
    case 90:
      return [x + v, y + u];
    case 180:
      return [x + width - u, y + v];
    case 270:
      return [x + width - v, y + height - u];
    default:
      return [x + u, y + height - v];
  }
}

export interface PageRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The box as a rectangle in the page's coordinates. */
export function boxOnPage(view: PageView, box: Pick<RedactBox, 'x' | 'y' | 'width' | 'height'>): PageRect {
  const fit = pictureFit(view);
  const toPage = (fx: number, fy: number) => shownToPage(view, (fx - fit.left) / fit.scale, (fy - fit.top) / fit.scale);
  const [ax, ay] = toPage(box.x, box.y);
  const [bx, by] = toPage(box.x + box.width, box.y + box.height);
  return { x: Math.min(ax, bx), y: Math.min(ay, by), width: Math.abs(bx - ax), height: Math.abs(by - ay) };
}

/**
 * The overlay text's size and baseline start, centred in the box by an
 * estimate of its width, upright as the page is shown.
 */
export function overlayPlacement(view: PageView, box: Pick<RedactBox, 'x' | 'y' | 'width' | 'height'>, text: string) {
  const fit = pictureFit(view);
  const width = box.width / fit.scale;
  const height = box.height / fit.scale;
  const size = Math.min(16, height * 0.5);
  const estimated = size * 0.6 * text.length;
  const u = (box.x - fit.left) / fit.scale + width / 2 - estimated / 2;
  const v = (box.y - fit.top) / fit.scale + height / 2 + size / 3;
  const [x, y] = shownToPage(view, u, v);
  return { x, y, size, rotation: view.rotation };
}

/** White boxes get black text, the others white. */
export const textIsBlack = (fillColor: string) => fillColor.toLowerCase() === '#ffffff';

/**
 * The source with every box painted over its page in the order drawn, and its
 * overlay text on top; a box on a page that does not exist is skipped. Nothing
 * under the boxes is removed.
 */
export async function redactPdf(source: Uint8Array, boxes: RedactBox[]): Promise<Uint8Array> {
  const doc = await PDFDocument.load(source);
  doc.setCreator('Brannock');
  doc.setProducer('Brannock');
  const pages = doc.getPages();
  for (const box of boxes) {
    const page = pages[box.pageIndex];
    if (!page) continue;
    const view = pageView(page);
    page.drawRectangle({ ...boxOnPage(view, box), color: hexColor(box.config.fillColor), borderWidth: 0 });
    const text = box.config.overlayText;
    if (text !== '') {
      const { x, y, size, rotation } = overlayPlacement(view, box, text);
      const color = hexColor(textIsBlack(box.config.fillColor) ? '#000000' : '#ffffff');
      page.drawText(text, { x, y, size, color, rotate: degrees(rotation) });
    }
  }
  return doc.save();
}
