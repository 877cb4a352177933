// Worker entry and its table: the batch actions that only read and write PDF structure.
import { encryptPdf } from '../../security/encrypt';
import { byArgs, serveInWorker } from '../../shared/engineCalls';
import { stampBatchWatermark } from './batchEngine';

export const batchEngines = serveInWorker({
  stampBatchWatermark: byArgs(stampBatchWatermark),
  encryptPdf: byArgs(encryptPdf),
});

export type BatchEngines = typeof batchEngines;
