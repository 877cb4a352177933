// Worker entry and its table: the redacted copy, its page pictures drawn here too.
import { serveInWorker } from '../../shared/engineCalls';
import { workerDrawing } from '../../shared/workerPages';
import { redactWithReport, type RedactBox } from './redactEngine';

export const redactEngines = serveInWorker({
  redactPdf: ([source, boxes]: [Uint8Array, RedactBox[]]) => redactWithReport(source, boxes, workerDrawing),
});

export type RedactEngines = typeof redactEngines;
