// Stamping a text or an image onto every page, and where the stamp goes.
import { degrees, StandardFonts, type PDFImage, type PDFPage, type RGB } from 'pdf-lib';
import { hexColor } from '../../shared/colors';
import { DocumentFonts, servedFontFiles, stampRuns, type FontFiles, type TextRun } from '../../shared/documentFonts';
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

// The preview lays the stamp over an 800 pixel wide picture of the page as it is
// shown; the file draws what the preview shows (at 100 %), in points.
export const PREVIEW_WIDTH = 800;
const PREVIEW_TEXT_SIZE = 40;
// Column and row: the near edge at 10 %, the centre at 50 %, the far edge at 90 %.
const ANCHORS = [0.1, 0.5, 0.9];

type Size = { width: number; height: number };

/**
 * The centre of a w by h stamp box on a W by H page as shown, from its bottom
 * left: column 0 with the box's left edge at 10 % of the width, 1 with its
 * centre at half, 2 with its right edge at 90 %; rows the same from the top.
 */
export function stampCentre(position: number, page: Size, box: Size) {
  const { column, row } = gridCell(position);
  const x = page.width * ANCHORS[column] + box.width * (0.5 - column / 2);
  const fromTop = page.height * ANCHORS[row] + box.height * (0.5 - row / 2);
  return { x, y: page.height - fromTop };
}

// The page picture's frame is 1.414 times as high as wide; a page is drawn whole inside it.
export const FRAME_RATIO = 1.414;

/** The size in pixels of the page's picture in the preview at 100 %. */
export function previewPageSize(page: Size): Size {
  const width = Math.min(PREVIEW_WIDTH, (PREVIEW_WIDTH * FRAME_RATIO * page.width) / page.height);
  return { width, height: (width * page.height) / page.width };
}

/** Points per preview pixel (at 100 %) on a page of this shown size. */
export const previewScale = (page: Size) => page.width / previewPageSize(page).width;

/** The text size in points that the preview's 40 pixels stand for. */
export const stampTextSize = (page: Size) => PREVIEW_TEXT_SIZE * previewScale(page);

/** How a mark sits on the page as shown: turned `clockwise` degrees about `pivot`, its own origin at `offset` from it before the turn. */
export interface StampPlace {
  pivot: { x: number; y: number };
  offset: { x: number; y: number };
  clockwise: number;
}

export type StampMark =
  | { kind: 'text'; runs: TextRun[]; size: number; color: RGB; opacity: number }
  | { kind: 'image'; image: PDFImage; width: number; height: number; opacity: number };

/** The width of a text mark's runs set one after another. */
export const runsWidth = (runs: readonly TextRun[], size: number) => runs.reduce((width, { text, font }) => width + font.widthOfTextAtSize(text, size), 0);

/**
 * Draws `mark` where `place` says in the page as viewers show it (crop box,
 * /Rotate), upright there; the drawing shared by the Watermark tool and the
 * batch watermark. A text's runs follow each other along its baseline.
 */
export function drawStamp(page: PDFPage, mark: StampMark, { pivot, offset, clockwise }: StampPlace) {
  const shown = shownPage(page);
  const turn = (-clockwise * Math.PI) / 180;
  const [cos, sin] = [Math.cos(turn), Math.sin(turn)];
  const at = (dx: number, dy: number) => shown.toPage(pivot.x + dx * cos - dy * sin, pivot.y + dx * sin + dy * cos);
  const rotate = degrees(shown.turn - clockwise);
  if (mark.kind === 'image') {
    const { x, y } = at(offset.x, offset.y);
    page.drawImage(mark.image, { x, y, width: mark.width, height: mark.height, opacity: mark.opacity, rotate });
    return;
  }
  let before = 0;
  for (const { text, font } of mark.runs) {
    const { x, y } = at(offset.x + before, offset.y);
    page.drawText(text, { x, y, size: mark.size, font, color: mark.color, opacity: mark.opacity, rotate });
    before += font.widthOfTextAtSize(text, mark.size);
  }
}

const FONTS: Record<string, StandardFonts> = { TimesRoman: StandardFonts.TimesRomanBold, Courier: StandardFonts.CourierBold };

/** The chosen image file's bytes, with its path deciding PNG or JPEG. */
export interface WatermarkImage {
  path: string;
  bytes: Uint8Array;
}

export const isPngPath = (path: string) => path.toLowerCase().endsWith('.png');

// Fetched once for all the files a worker stamps.
const bundledFonts = servedFontFiles();

/**
 * The source with the watermark drawn on every page, credited to Brannock.
 * A text the chosen standard font cannot encode is drawn in the bundled fonts
 * (from `fonts`). An image that cannot be embedded leaves the pages unstamped
 * ("Failed to load image:" on the console); anything else that fails rejects.
 */
export async function watermarkPdf(source: Uint8Array, config: WatermarkConfig, image: WatermarkImage | null, fonts: FontFiles = bundledFonts): Promise<Uint8Array> {
  const doc = await loadPdf(source);
  const font = await doc.embedFont(FONTS[config.font] ?? StandardFonts.HelveticaBold);
  const runs = config.type === 'text' ? await stampRuns(config.text, font, new DocumentFonts(doc, fonts)) : [];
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
    const shown = shownPage(page);
    const k = previewScale(shown);
    if (config.type === 'image') {
      if (!embedded) continue;
      // The preview's box is the picture's pixel size; the picture is scaled about its centre.
      const pivot = stampCentre(config.position, shown, { width: embedded.width * k, height: embedded.height * k });
      const { width, height } = embedded.scale(config.imageScale * k);
      drawStamp(page, { kind: 'image', image: embedded, width, height, opacity }, { pivot, offset: { x: -width / 2, y: -height / 2 }, clockwise: config.rotation });
    } else {
      // A line as high as the text size, with the glyphs centred on it as the
      // preview sets them: the baseline by the chosen font, whichever fonts draw.
      const size = stampTextSize(shown);
      const box = { width: runsWidth(runs, size), height: size };
      const belowCentre = font.heightAtSize(size, { descender: false }) - font.heightAtSize(size) / 2;
      const pivot = stampCentre(config.position, shown, box);
      drawStamp(page, { kind: 'text', runs, size, color, opacity }, { pivot, offset: { x: -box.width / 2, y: -belowCentre }, clockwise: config.rotation });
    }
  }
  doc.setCreator('Brannock');
  doc.setProducer('Brannock');
  return doc.save();
}
