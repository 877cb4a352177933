// The engine worker's table for Redact: the redacted copy, its page pictures drawn and encoded here too.
import { workerDrawingEncodedHere } from '../../shared/workerPages';
import { redactWithReport, type RedactBox } from './redactEngine';

export const redactEngines = {
  redactPdf: ([source, boxes]: [Uint8Array, RedactBox[]]) => redactWithReport(source, boxes, workerDrawingEncodedHere),
};

export type RedactEngines = typeof redactEngines;
