// One batch run, apart from its screens: the output folder, then every listed
// file in turn through the chosen action. Host calls and the view's state come
// in as `BatchRunSteps`, so the run is testable in Node with the real engines.
import type { DocumentRecord } from '../../platform/host';
import { describeFailure } from '../../shared/errors';
import { handOver, type EngineCall } from '../../shared/engineCalls';
import { reducedScaleNote } from '../../shared/pageImage';
import type { HostSteps } from '../../shared/savedCopy';
import { batchEncryptOptions, batchOutputPath, compressPresetFor, type BatchConfig } from './batchEngine';
import type { BatchEngines } from './engine';
import { outputNamer, pageOutputs, pdfOutputs, type ClaimOutputs, type OutputsOf } from './outputNames';

export const NO_FILES_MESSAGE = 'Please add at least one PDF file.';
export const FOLDER_DIALOG_TITLE = 'Select Output Folder';
export const COMPLETED_MESSAGE = 'Batch process completed!';
export const NO_PICTURE_MESSAGE = 'Please choose a picture in "Image File" for the image watermark; nothing was processed.';
export const NO_USER_PASSWORD_MESSAGE = 'Please enter a "User Password": the encrypted files are opened with it; nothing was processed.';

/** The closing message of a run that tried files: how many went through and how many failed. */
export const completedMessage = (succeeded: number, failed: number) =>
  `${COMPLETED_MESSAGE} ${succeeded} ${succeeded === 1 ? 'file' : 'files'} succeeded, ${failed} failed.`;

/** Why a run with these settings must not start, or null: a setting it cannot do without is empty. */
export function startRefusal(config: BatchConfig): string | null {
  if (config.action === 'Watermark' && config.watermarkType === 'Image' && !config.watermarkImagePath) return NO_PICTURE_MESSAGE;
  if (config.action === 'Encrypt' && config.encryptPassword === '') return NO_USER_PASSWORD_MESSAGE;
  return null;
}

export interface BatchRunSteps extends Pick<HostSteps, 'write' | 'alert'> {
  askFolder(title: string): Promise<unknown>;
  read(path: string): Promise<Uint8Array>;
  /** Whether the folder holds a file of that path already. */
  exists(path: string): Promise<boolean>;
  /** Where each file's output is made. */
  engine: EngineCall<BatchEngines>;
  info(message: string): void;
  error(message: string): void;
  /** The view's running flag and the panel's `batch-progress`. */
  setProcessing(processing: boolean): void;
  setCurrent(index: number): void;
  setMessage(text: string): void;
  setDone(count: number): void;
  /** The files of the run that failed, by path, with the reason of each. */
  setFailures(failures: Readonly<Record<string, string>>): void;
}

interface FileRun {
  record: DocumentRecord;
  bytes: Uint8Array;
  config: BatchConfig;
  folder: string;
  steps: BatchRunSteps;
  claim: ClaimOutputs;
}

/** "a.pdf", or "a_page1.png to a_page9.png". */
const span = (names: string[]) => (names.length > 1 ? `${names[0]} to ${names[names.length - 1]}` : names[0]);

/** The paths `record`'s outputs are written to, told in the log when the first choice was taken. */
async function outputPaths({ record, folder, steps, claim }: FileRun, outputsOf: OutputsOf): Promise<string[]> {
  const { names, taken } = await claim(record.name, outputsOf);
  if (taken) steps.info(`${record.name}: written as ${span(names)}, since ${taken.length > 1 ? `a name of ${span(taken)}` : taken[0]} is taken`);
  return names.map((name) => batchOutputPath(folder, name));
}

async function renderPages(file: FileRun) {
  const { record, bytes, config, steps } = file;
  const scale = config.renderDpi / 72;
  let paths: string[] = [];
  await steps.engine(
    'pageFiles',
    { source: bytes, options: { scale, type: 'image/png' } },
    {
      // Every page's name is settled once the count is known, before the first is drawn.
      opened: async (count) => void (paths = await outputPaths(file, pageOutputs(count))),
      drawing: (page, count) => steps.setMessage(`Rendering ${record.name} (Page ${page}/${count})...`),
      async page(page, image) {
        // A page that gets no drawing surface is left out.
        if (!image) return;
        await steps.write(paths[page - 1], image.bytes);
        if (image.scale !== scale) steps.info(`${record.name}: ${reducedScaleNote(page, Number(scale.toFixed(2)), image.scale)}`);
      },
    },
    handOver(bytes),
  );
}

async function carryOut(file: FileRun) {
  const { bytes, config, steps } = file;
  if (config.action === 'Render') return renderPages(file);
  const [path] = await outputPaths(file, pdfOutputs(config.action));
  switch (config.action) {
    case 'Watermark': {
      const picture = config.watermarkImagePath;
      const image = config.watermarkType === 'Image' ? { path: picture, bytes: await steps.read(picture) } : null;
      return steps.write(path, await steps.engine('stampBatchWatermark', [bytes, config, image], {}, handOver(bytes)));
    }
    case 'Encrypt':
      return steps.write(path, await steps.engine('encryptPdf', [bytes, config.encryptPassword, batchEncryptOptions(config)], {}, handOver(bytes)));
    case 'Compress': {
      const result = await steps.engine('compressPdf', [bytes, compressPresetFor(config.compressQuality)], { progress: () => {} }, handOver(bytes));
      return steps.write(path, result.pdf);
    }
    default:
      throw new Error(`Unknown batch action: ${String(config.action)}`);
  }
}

/**
 * Works through `files` one after another; a file that fails is logged, marked
 * with its reason and the run goes on. Every run that gets past the checks of
 * its settings ends the same way, cancelled, failed or done: idle again and
 * "Batch process completed!", with the counts once any file was tried.
 */
export async function runBatch(files: DocumentRecord[], config: BatchConfig, steps: BatchRunSteps): Promise<void> {
  if (files.length === 0) {
    steps.alert(NO_FILES_MESSAGE);
    return;
  }
  const refusal = startRefusal(config);
  if (refusal) {
    steps.alert(refusal);
    return;
  }
  let done = 0;
  const failures: Record<string, string> = {};
  try {
    const folder = await steps.askFolder(FOLDER_DIALOG_TITLE);
    if (typeof folder !== 'string' || folder === '') return;
    steps.setProcessing(true);
    steps.setDone(0);
    steps.setFailures({});
    const claim = outputNamer(folder, steps.exists);
    for (const [index, record] of files.entries()) {
      steps.setCurrent(index);
      steps.setMessage(`Processing ${record.name}...`);
      try {
        const bytes = await steps.read(record.full_path);
        await carryOut({ record, bytes, config, folder, steps, claim });
        steps.setDone(++done);
        steps.info(`Batch ${config.action} successful for ${record.name}`);
      } catch (error) {
        console.error(`Failed to process ${record.name}:`, error);
        const reason = describeFailure(error);
        steps.error(`Batch process failed for ${record.name}: ${reason}`);
        failures[record.full_path] = reason;
        steps.setFailures({ ...failures });
      }
    }
  } catch (error) {
    console.error('Batch error:', error);
  } finally {
    steps.setProcessing(false);
    steps.setCurrent(-1);
    steps.setMessage('');
    const tried = done + Object.keys(failures).length;
    steps.alert(tried === 0 ? COMPLETED_MESSAGE : completedMessage(done, Object.keys(failures).length));
  }
}
