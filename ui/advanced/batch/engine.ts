// The engine worker's table for Batch: every batch action's work on one file,
// pages drawn here too.
import { encryptPdf } from '../../security/encrypt/engine';
import { byArgs } from '../../shared/engineCalls';
import { pageFiles, type PageDrawing } from '../../shared/pageFiles';
import { workerDrawing } from '../../shared/workerPages';
import { compressEngine, workerCompression, type CompressionEnvironment } from '../compress/engine';
import { stampBatchWatermark } from './batchEngine';

/** The table with pages drawn on `drawing` and compressed in `compression`. */
export const batchEnginesWith = <C>(drawing: PageDrawing<C>, compression: CompressionEnvironment) => ({
  stampBatchWatermark: byArgs(stampBatchWatermark),
  encryptPdf: byArgs(encryptPdf),
  compressPdf: compressEngine(compression),
  pageFiles: pageFiles(drawing),
});

export const batchEngines = batchEnginesWith(workerDrawing, workerCompression);

export type BatchEngines = typeof batchEngines;
