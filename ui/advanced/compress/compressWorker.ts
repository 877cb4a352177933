// Worker entry and its table: the compressed copy, its pages drawn here too.
import { serveInWorker } from '../../shared/engineCalls';
import { compressEngine } from './compressPdf';
import { workerCompression } from './workerCompression';

export const compressEngines = serveInWorker({ compressPdf: compressEngine(workerCompression) });

export type CompressEngines = typeof compressEngines;
