// What other engines use of Compress's, and its table in the engine worker: no
// views, so a worker may import it.
import { compressEngine } from './compressPdf';
import { workerCompression } from './workerCompression';

export { compressEngine, CompressionError, type CompressionEnvironment, type CompressionPreset } from './compressPdf';
export { workerCompression } from './workerCompression';

/** The compressed copy, its pages drawn in the worker too. Pure: the page takes only errors from here. */
export const compressEngines = { compressPdf: /* @__PURE__ */ compressEngine(workerCompression) };

export type CompressEngines = typeof compressEngines;
