export { CompressOptions } from './CompressOptions';
export { CompressView } from './CompressView';
export { compressPdf, CompressionError, type CompressionResult, type CompressionStats } from './compressPdf';
