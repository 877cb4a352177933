// What other engines use of Compress's: no views, so a worker may import it.
export { compressEngine, CompressionError, type CompressionEnvironment, type CompressionPreset } from './compressPdf';
export { workerCompression } from './workerCompression';
