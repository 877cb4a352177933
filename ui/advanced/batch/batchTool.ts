// One batch run, apart from its screens: the output folder, then every listed
// file in turn through the chosen action. Host calls and the view's state come
// in as `BatchRunSteps`, so the run is testable in Node with the real engines.
import type { DocumentRecord } from '../../platform/host';
import { describeFailure } from '../../shared/errors';
import { handOver, type EngineCall } from '../../shared/engineCalls';
import { reducedScaleNote } from '../../shared/pageImage';
import {
  batchEncryptOptions,
  batchOutputName,
  batchOutputPath,
  batchPageName,
  compressPresetFor,
  type BatchConfig,
} from './batchEngine';
import type { BatchEngines } from './batchWorker';

export const NO_FILES_MESSAGE = 'Please add at least one PDF file.';
export const FOLDER_DIALOG_TITLE = 'Select Output Folder';
export const COMPLETED_MESSAGE = 'Batch process completed!';

export interface BatchRunSteps {
  askFolder(title: string): Promise<unknown>;
  read(path: string): Promise<Uint8Array>;
  write(path: string, bytes: Uint8Array): Promise<void>;
  /** Where each file's output is made. */
  engine: EngineCall<BatchEngines>;
  alert(message: string): void;
  info(message: string): void;
  error(message: string): void;
  /** The view's running flag and the panel's `batch-progress`. */
  setProcessing(processing: boolean): void;
  setCurrent(index: number): void;
  setMessage(text: string): void;
  setDone(count: number): void;
}

async function renderPages(record: DocumentRecord, bytes: Uint8Array, config: BatchConfig, folder: string, steps: BatchRunSteps) {
  const scale = config.renderDpi / 72;
  await steps.engine(
    'pageFiles',
    { source: bytes, options: { scale, type: 'image/png' } },
    {
      opened: () => {},
      drawing: (page, count) => steps.setMessage(`Rendering ${record.name} (Page ${page}/${count})...`),
      async page(page, image) {
        // A page that gets no drawing surface is left out.
        if (!image) return;
        await steps.write(batchOutputPath(folder, batchPageName(record.name, page)), image.bytes);
        if (image.scale !== scale) steps.info(`${record.name}: ${reducedScaleNote(page, Number(scale.toFixed(2)), image.scale)}`);
      },
    },
    handOver(bytes),
  );
}

async function carryOut(record: DocumentRecord, bytes: Uint8Array, config: BatchConfig, folder: string, steps: BatchRunSteps) {
  const writeAs = (action: 'Watermark' | 'Encrypt' | 'Compress', output: Uint8Array) =>
    steps.write(batchOutputPath(folder, batchOutputName(record.name, action)), output);
  switch (config.action) {
    case 'Watermark': {
      const path = config.watermarkImagePath;
      const image = config.watermarkType === 'Image' && path ? { path, bytes: await steps.read(path) } : null;
      return writeAs('Watermark', await steps.engine('stampBatchWatermark', [bytes, config, image], {}, handOver(bytes)));
    }
    case 'Encrypt':
      return writeAs('Encrypt', await steps.engine('encryptPdf', [bytes, config.encryptPassword, batchEncryptOptions(config)], {}, handOver(bytes)));
    case 'Compress': {
      const result = await steps.engine('compressPdf', [bytes, compressPresetFor(config.compressQuality)], { progress: () => {} }, handOver(bytes));
      return writeAs('Compress', result.pdf);
    }
    case 'Render':
      return renderPages(record, bytes, config, folder, steps);
    default:
      throw new Error(`Unknown batch action: ${String(config.action)}`);
  }
}

/**
 * Works through `files` one after another; a file that fails is logged and the
 * run goes on. Every run that gets past the empty-list check ends the same way,
 * cancelled, failed or done: idle again and "Batch process completed!".
 */
export async function runBatch(files: DocumentRecord[], config: BatchConfig, steps: BatchRunSteps): Promise<void> {
  if (files.length === 0) {
    steps.alert(NO_FILES_MESSAGE);
    return;
  }
  try {
    const folder = await steps.askFolder(FOLDER_DIALOG_TITLE);
    if (typeof folder !== 'string' || folder === '') return;
    steps.setProcessing(true);
    steps.setDone(0);
    let done = 0;
    for (const [index, record] of files.entries()) {
      steps.setCurrent(index);
      steps.setMessage(`Processing ${record.name}...`);
      try {
        const bytes = await steps.read(record.full_path);
        await carryOut(record, bytes, config, folder, steps);
        steps.setDone(++done);
        steps.info(`Batch ${config.action} successful for ${record.name}`);
      } catch (error) {
        console.error(`Failed to process ${record.name}:`, error);
        steps.error(`Batch process failed for ${record.name}: ${describeFailure(error)}`);
      }
    }
  } catch (error) {
    console.error('Batch error:', error);
  } finally {
    steps.setProcessing(false);
    steps.setCurrent(-1);
    steps.setMessage('');
    steps.alert(COMPLETED_MESSAGE);
  }
}
