// Worker entry and its table: the redacted copy, its page pictures drawn here too.
import { serveInWorker } from '../../shared/engineCalls';
import { offscreenSurfaces, openInWorker } from '../../shared/workerPages';
import { redactPdf, type RedactBox } from './redactEngine';

const workerPictures = { open: (bytes: Uint8Array) => openInWorker(bytes), surfaces: offscreenSurfaces };

export const redactEngines = serveInWorker({
  redactPdf: ([source, boxes]: [Uint8Array, RedactBox[]]) => redactPdf(source, boxes, workerPictures),
});

export type RedactEngines = typeof redactEngines;
