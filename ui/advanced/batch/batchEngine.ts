// The batch tool's settings, its output names and the one piece of PDF work
// that is its own: the batch watermark, drawn the same way on every file. The
// other actions call the encryption, compression and page-image engines.
import { StandardFonts } from 'pdf-lib';
import type { CompressionPreset } from '../compress/engine';
import type { EncryptPdfOptions } from '../../security/encrypt/engine';
import { drawStamp, isPngPath, type WatermarkImage } from '../../security/watermark/engine';
import { hexColor } from '../../shared/colors';
import { DocumentFonts, servedFontFiles, stampRuns, type FontFiles } from '../../shared/documentFonts';
import { loadPdf } from '../../shared/pdfLoad';
import { shownPage } from '../../shared/shownPage';

export type BatchAction = 'Watermark' | 'Encrypt' | 'Compress' | 'Render';

/** The detail of `start-batch`: every key is always present, whatever the action. */
export interface BatchConfig {
  action: BatchAction;
  watermarkType: 'Text' | 'Image';
  watermarkText: string;
  /** "#rrggbb". */
  watermarkColor: string;
  /** A PNG or JPEG file, or empty. */
  watermarkImagePath: string;
  encryptPassword: string;
  encryptOwnerPassword: string;
  compressQuality: 'High' | 'Medium' | string;
  renderDpi: 72 | 300;
}

declare module '../../shared/events' {
  interface BusEvents {
    'start-batch': BatchConfig;
    'batch-progress': { processing: boolean };
  }
}

export const initialBatchConfig = (): BatchConfig => ({
  action: 'Watermark',
  watermarkType: 'Text',
  watermarkText: 'CONFIDENTIAL',
  watermarkColor: '#000000',
  watermarkImagePath: '',
  encryptPassword: '',
  encryptOwnerPassword: '',
  compressQuality: 'Medium',
  renderDpi: 300,
});

export const BATCH_PDF_SUFFIXES: Record<Exclude<BatchAction, 'Render'>, string> = {
  Watermark: '_watermarked.pdf',
  Encrypt: '_encrypted.pdf',
  Compress: '_compressed.pdf',
};

/** Outputs go to the folder text, "/" and the name, as the folder was picked. */
export const batchOutputPath = (folder: string, name: string) => `${folder}/${name}`;

/**
 * The engine preset behind the panel's quality: "High" ("Light Compression")
 * only re-saves the structure, anything else is the engine's balanced preset.
 */
export const compressPresetFor = (quality: string): CompressionPreset => (quality === 'High' ? 'lossless' : 'balanced');

/** The encryption engine's options: AES-256, and the owner password only when one was given. */
export function batchEncryptOptions(config: BatchConfig): EncryptPdfOptions {
  return config.encryptOwnerPassword === ''
    ? { algorithm: 'AES-256' }
    : { algorithm: 'AES-256', ownerPassword: config.encryptOwnerPassword };
}

const TEXT_SIZE = 40;
const OPACITY = 0.3;
const IMAGE_SCALE = 0.5;
// Anticlockwise as seen, about the mark's start.
const TURN = { clockwise: -45, offset: { x: 0, y: 0 } };

// Fetched once for all the files of a run.
const bundledFonts = servedFontFiles();

/**
 * The source with the batch watermark on every page as it is shown (crop box,
 * /Rotate): the text from a quarter of the width at mid-height, or the picture
 * at half its pixel size around the centre, both turned 45 degrees
 * anticlockwise about their start. A text Helvetica cannot encode is drawn in
 * the bundled fonts (from `fonts`). An image watermark without a picture
 * re-saves the file unstamped. A picture that cannot be embedded rejects, so
 * that file fails instead of passing unstamped.
 */
export async function stampBatchWatermark(source: Uint8Array, config: BatchConfig, image: WatermarkImage | null, fonts: FontFiles = bundledFonts): Promise<Uint8Array> {
  const doc = await loadPdf(source);
  if (config.watermarkType === 'Text') {
    const font = await doc.embedFont(StandardFonts.HelveticaBold);
    const color = hexColor(config.watermarkColor);
    const runs = await stampRuns(config.watermarkText, font, new DocumentFonts(doc, fonts));
    const mark = { kind: 'text' as const, runs, size: TEXT_SIZE, color, opacity: OPACITY };
    for (const page of doc.getPages()) {
      const { width, height } = shownPage(page);
      drawStamp(page, mark, { pivot: { x: width / 4, y: height / 2 }, ...TURN });
    }
  } else if (image) {
    const picture = isPngPath(image.path) ? await doc.embedPng(image.bytes) : await doc.embedJpg(image.bytes);
    const mark = { kind: 'image' as const, image: picture, width: picture.width * IMAGE_SCALE, height: picture.height * IMAGE_SCALE, opacity: OPACITY };
    for (const page of doc.getPages()) {
      const { width, height } = shownPage(page);
      drawStamp(page, mark, { pivot: { x: width / 2 - mark.width / 2, y: height / 2 - mark.height / 2 }, ...TURN });
    }
  }
  return doc.save();
}
