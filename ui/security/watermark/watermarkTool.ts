// One watermark run, from the save dialog to the written file.
import type { DocumentRecord } from '../../platform/host';
import { handOver, type EngineCall } from '../../shared/engineCalls';
import { saveDerivedCopy, type SaveCopySteps } from '../../shared/savedCopy';
import { isPngPath, type WatermarkConfig, type WatermarkImage } from './watermarkEngine';
import type { WatermarkEngines } from './engine';

export const SAVE_TITLE = 'Save Watermarked PDF';
export const IMAGE_FILTERS = [{ name: 'Images', extensions: ['png', 'jpeg', 'jpg'] }];

export interface WatermarkRunSteps extends SaveCopySteps {
  readImage(path: string): Promise<Uint8Array>;
  /** Where the copy is made. */
  engine: EngineCall<WatermarkEngines>;
}

/** The image to stamp, or null when none is chosen or it cannot be read (the run goes on). */
async function chosenImage(config: WatermarkConfig, readImage: WatermarkRunSteps['readImage']): Promise<WatermarkImage | null> {
  if (config.type !== 'image' || !config.imagePath) return null;
  try {
    return { path: config.imagePath, bytes: await readImage(config.imagePath) };
  } catch (error) {
    console.error('Failed to load image:', error);
    return null;
  }
}

export async function runWatermark(doc: DocumentRecord | null, config: WatermarkConfig, steps: WatermarkRunSteps): Promise<void> {
  if (!doc) return;
  await saveDerivedCopy(
    doc,
    {
      suffix: '_watermarked.pdf',
      make: async (source) =>
        steps.engine('watermarkPdf', [source, config, await chosenImage(config, steps.readImage)], {}, handOver(source)),
      success: 'Watermark applied successfully!',
      failure: 'Failed to apply watermark',
      failureLine: 'Watermark failed:',
    },
    steps,
  );
}

/** The preview's picture of the image file. */
export function imageDataUrl(path: string, bytes: Uint8Array): Promise<string> {
  const blob = new Blob([bytes.slice().buffer], { type: isPngPath(path) ? 'image/png' : 'image/jpeg' });
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(blob);
  });
}

/** The file name shown for a chosen image: the text after the last "/" or "\". */
export const imageFileName = (path: string) => path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
