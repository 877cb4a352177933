// Worker entry and its table: the watermarked copy.
import { byArgs, serveInWorker } from '../../shared/engineCalls';
import { watermarkPdf } from './watermarkEngine';

export const watermarkEngines = serveInWorker({ watermarkPdf: byArgs(watermarkPdf) });

export type WatermarkEngines = typeof watermarkEngines;
