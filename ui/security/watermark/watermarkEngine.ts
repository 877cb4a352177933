// Stamping a text or an image onto every page, and where the stamp goes.
import { degrees, StandardFonts, type PDFImage } from 'pdf-lib';
import { hexColor } from '../../shared/colors';
import { shownPage } from '../../shared/shownPage';
import { loadPdf } from '../../shared/pdfLoad';

export type WatermarkFont = 'Helvetica' | 'TimesRoman' | 'Courier';

export interface WatermarkConfig {
  type: 'text' | 'image';
  text: string;
  font: WatermarkFont | string;
  color: string;
  /** Percent, text and image. */
  opacity: number;
  /** Degrees; positive turns clockwise as seen. */
  rotation: number;
  /** Cell of a 3 by 3 grid, row by row from the top left. */
  position: number;
  imagePath: string | null;
  imageScale: number;
}

declare module '../../shared/events' {
  interface BusEvents {
    'watermark-config-change': WatermarkConfig;
    'start-watermark': WatermarkConfig;
  }
}

export const initialWatermarkConfig = (): WatermarkConfig => ({
  type: 'text',
  text: 'CONFIDENTIAL',
  font: 'Helvetica',
  color: '#ef4444',
  opacity: 40,
  rotation: -45,
  position: 4,
  imagePath: null,
  imageScale: 1,
});

/** Column 0 left, 1 centre, 2 right; row 0 top, 1 middle, 2 bottom. */
export const gridCell = (position: number) => ({ column: position % 3, row: Math.floor(position / 3) });

const TEXT_SIZE = 50;
const MARGIN = 50;

/** Lower-left corner of a w by h stamp on a W by H page, as the page is shown. */
export function stampOrigin(position: number, page: { width: number; height: number }, box: { width: number; height: number }) {
  const { column, row } = gridCell(position);
  const x = column === 0 ? MARGIN : column === 1 ? page.width / 2 - box.width / 2 : page.width - box.width - MARGIN;
  const y = row === 0 ? page.height - MARGIN - box.height : row === 1 ? page.height / 2 - box.height / 2 : MARGIN;
  return { x, y };
}

const FONTS: Record<string, StandardFonts> = { TimesRoman: StandardFonts.TimesRoman, Courier: StandardFonts.Courier };

/** The chosen image file's bytes, with its path deciding PNG or JPEG. */
export interface WatermarkImage {
  path: string;
  bytes: Uint8Array;
}

export const isPngPath = (path: string) => path.toLowerCase().endsWith('.png');

/**
 * The source with the watermark drawn on every page, credited to Brannock.
 * An image that cannot be embedded leaves the pages unstamped ("Failed to load
 * image:" on the console); anything else that fails rejects.
 */
export async function watermarkPdf(source: Uint8Array, config: WatermarkConfig, image: WatermarkImage | null): Promise<Uint8Array> {
  const doc = await loadPdf(source);
  const font = await doc.embedFont(FONTS[config.font] ?? StandardFonts.Helvetica);
  const color = hexColor(config.color);
  const opacity = config.opacity / 100;

  let embedded: PDFImage | null = null;
  if (config.type === 'image' && image) {
    try {
      embedded = isPngPath(image.path) ? await doc.embedPng(image.bytes) : await doc.embedJpg(image.bytes);
    } catch (error) {
      console.error('Failed to load image:', error);
    }
  }

  for (const page of doc.getPages()) {
    // Placed on the page as it is shown (crop box, turn), upright there.
    const shown = shownPage(page);
    const rotate = degrees(shown.turn - config.rotation);
    if (config.type === 'image') {
      if (!embedded) continue;
      const box = embedded.scale(config.imageScale);
      const at = stampOrigin(config.position, shown, box);
      const { x, y } = shown.toPage(at.x, at.y);
      page.drawImage(embedded, { x, y, width: box.width, height: box.height, opacity, rotate });
    } else {
      const box = { width: font.widthOfTextAtSize(config.text, TEXT_SIZE), height: font.heightAtSize(TEXT_SIZE) };
      const at = stampOrigin(config.position, shown, box);
      const { x, y } = shown.toPage(at.x, at.y);
      page.drawText(config.text, { x, y, size: TEXT_SIZE, font, color, opacity, rotate });
    }
  }
  doc.setCreator('Brannock');
  doc.setProducer('Brannock');
  return doc.save();
}
