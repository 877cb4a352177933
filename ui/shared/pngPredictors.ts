// Image samples stored with PNG predictors (one filter byte before each row),
// as scanners, TeX and our own recogniser write them, read back as plain rows.
import { PDFArray, PDFDict, PDFName, PDFNumber, type PDFContext, type PDFObject } from 'pdf-lib';

/** Samples that cannot be read back; `message` says why. */
export class PredictorError extends Error {
  override name = 'PredictorError';
}

const numberOf = (value: PDFObject | undefined) => (value instanceof PDFNumber ? value.asNumber() : NaN);

/** Undoes PNG predictors on `rows` rows of `rowBytes` bytes, pixels `pixelBytes` apart. */
export function undoPngPredictors(data: Uint8Array, rowBytes: number, pixelBytes: number, rows: number): Uint8Array {
  const out = new Uint8Array(rowBytes * rows);
  for (let row = 0; row < rows; row++) {
    const filter = data[row * (rowBytes + 1)];
    const input = data.subarray(row * (rowBytes + 1) + 1, (row + 1) * (rowBytes + 1));
    if (input.length < rowBytes) throw new PredictorError('A short predicted image');
    const at = row * rowBytes;
    for (let i = 0; i < rowBytes; i++) {
      const left = i >= pixelBytes ? out[at + i - pixelBytes] : 0;
      const up = row > 0 ? out[at - rowBytes + i] : 0;
      const upLeft = row > 0 && i >= pixelBytes ? out[at - rowBytes + i - pixelBytes] : 0;
      let value = input[i];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      } else if (filter !== 0) throw new PredictorError('An unknown PNG filter');
      out[at + i] = value & 0xff;
    }
  }
  return out;
}

/**
 * The decoded samples of an image of `width` x `height` pixels of `bits` bits
 * each (all components), with the predictor of its last filter's parameters
 * undone; `data` as it is when there is none. TIFF predictors and parameters
 * that do not fit the image are refused.
 */
export function unpredictedSamples(
  context: PDFContext,
  decodeParms: PDFObject | undefined,
  data: Uint8Array,
  { width, height, bits }: { width: number; height: number; bits: number },
): Uint8Array {
  const params = context.lookup(decodeParms);
  const last = params instanceof PDFArray ? context.lookup(params.get(params.size() - 1)) : params;
  const predictor = last instanceof PDFDict ? numberOf(last.lookup(PDFName.of('Predictor'))) : NaN;
  if (!(predictor > 1)) return data;
  if (predictor < 10) throw new PredictorError('A TIFF predictor');
  const parameters = last as PDFDict;
  const colors = numberOf(parameters.lookup(PDFName.of('Colors'))) || 1;
  const predictorBits = numberOf(parameters.lookup(PDFName.of('BitsPerComponent'))) || 8;
  const columns = numberOf(parameters.lookup(PDFName.of('Columns'))) || 1;
  if (colors * predictorBits !== bits || columns !== width) throw new PredictorError('Predictor parameters that do not fit the image');
  return undoPngPredictors(data, Math.ceil((width * bits) / 8), Math.max(1, Math.ceil(bits / 8)), height);
}
