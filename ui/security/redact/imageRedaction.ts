// Blanking the samples of an image that lie under the boxes, for images whose
// samples can be read here (no filter, or the general-purpose ones with or
// without PNG predictors): the copy keeps every other sample as it was. Any
// other image crossing a box is unsupported, and its page becomes a picture.
import { decodePDFRawStream, PDFArray, PDFDict, PDFName, PDFNumber, PDFRawStream, PDFRef, type PDFContext, type PDFObject } from 'pdf-lib';
import { apply, invert, type Matrix, type PageRect, type Point } from './geometry';
import { Unsupported } from './unsupported';
import { PredictorError, unpredictedSamples } from '../../shared/pngPredictors';

const READABLE = new Set(['FlateDecode', 'LZWDecode', 'ASCIIHexDecode', 'ASCII85Decode', 'RunLengthDecode']);
const numberOf = (value: PDFObject | undefined) => (value instanceof PDFNumber ? value.asNumber() : NaN);

/** Components per sample of a colour space, or Unsupported. */
function components(context: PDFContext, space: PDFObject | undefined, resources: PDFDict | undefined): number {
  const value = context.lookup(space);
  if (value instanceof PDFName) {
    const name = value.decodeText();
    if (['DeviceGray', 'CalGray', 'G'].includes(name)) return 1;
    if (['DeviceRGB', 'CalRGB', 'RGB'].includes(name)) return 3;
    if (['DeviceCMYK', 'CMYK'].includes(name)) return 4;
    const named = resources?.lookupMaybe(PDFName.of('ColorSpace'), PDFDict)?.get(value);
    if (named) return components(context, named, undefined);
  } else if (value instanceof PDFArray) {
    const family = context.lookup(value.get(0));
    const kind = family instanceof PDFName ? family.decodeText() : '';
    if (kind === 'Indexed' || kind === 'Separation' || kind === 'CalGray') return 1;
    if (kind === 'CalRGB' || kind === 'Lab') return 3;
    if (kind === 'DeviceN') return context.lookupMaybe(value.get(1), PDFArray)?.size() ?? NaN;
    if (kind === 'ICCBased') {
      const profile = context.lookup(value.get(1));
      const n = profile instanceof PDFRawStream ? numberOf(profile.dict.lookup(PDFName.of('N'))) : NaN;
      if (n > 0) return n;
    }
  }
  throw new Unsupported('An image in a colour space whose samples are not known');
}

interface Samples {
  data: Uint8Array;
  width: number;
  height: number;
  /** Bits of one pixel, all its components. */
  bits: number;
  rowBytes: number;
}

function readSamples(context: PDFContext, image: PDFRawStream, resources: PDFDict | undefined): Samples {
  const { dict } = image;
  const width = numberOf(dict.lookup(PDFName.of('Width')));
  const height = numberOf(dict.lookup(PDFName.of('Height')));
  const mask = dict.lookup(PDFName.of('ImageMask'));
  const stencil = mask !== undefined && String(mask) === 'true';
  const bpc = stencil ? 1 : numberOf(dict.lookup(PDFName.of('BitsPerComponent')));
  const comps = stencil ? 1 : components(context, dict.get(PDFName.of('ColorSpace')), resources);
  if (!(width > 0 && height > 0 && [1, 2, 4, 8, 16].includes(bpc))) throw new Unsupported('An image of unknown size');
  const filters = dict.lookup(PDFName.of('Filter'));
  const names = filters instanceof PDFArray ? filters.asArray().map((f) => context.lookup(f)) : filters ? [filters] : [];
  if (!names.every((f) => f instanceof PDFName && READABLE.has(f.decodeText()))) throw new Unsupported('An image whose samples cannot be read here');
  let data: Uint8Array;
  try {
    data = names.length > 0 ? decodePDFRawStream(image).decode() : image.contents;
  } catch {
    throw new Unsupported('An image whose samples cannot be read');
  }
  const bits = bpc * comps;
  const rowBytes = Math.ceil((width * bits) / 8);
  try {
    data = unpredictedSamples(context, dict.get(PDFName.of('DecodeParms')), data, { width, height, bits });
  } catch (error) {
    throw error instanceof PredictorError ? new Unsupported(error.message) : error;
  }
  if (data.length < rowBytes * height) throw new Unsupported('An image with fewer samples than it says');
  return { data: data.slice(0, rowBytes * height), width, height, bits, rowBytes };
}

/** Clears `count` bits of the row from bit `start`. */
function clearBits(data: Uint8Array, rowStart: number, start: number, count: number) {
  for (let bit = start; bit < start + count; ) {
    const byte = rowStart + (bit >> 3);
    const offset = bit & 7;
    if (offset === 0 && start + count - bit >= 8) {
      data[byte] = 0;
      bit += 8;
    } else {
      data[byte] &= ~(0x80 >> offset);
      bit++;
    }
  }
}

/**
 * Clears the samples of every pixel that a box touches, the image drawn by
 * `ctm` on the unit square (row 0 at its top). A turned image loses the pixels
 * of each box's outline in its own space, a little more than the box.
 */
function blank(samples: Samples, ctm: Matrix, rects: PageRect[]) {
  const back = invert(ctm);
  const { width, height, bits, rowBytes, data } = samples;
  for (const rect of rects) {
    const corners: Point[] = [
      [rect.left, rect.bottom],
      [rect.right, rect.bottom],
      [rect.left, rect.top],
      [rect.right, rect.top],
    ].map((p) => apply(back, p as Point));
    const us = corners.map((p) => p[0] * width);
    const vs = corners.map((p) => (1 - p[1]) * height);
    // A box edge on a pixel edge (within rounding) leaves the pixel outside it.
    const first = (values: number[]) => Math.max(0, Math.floor(Math.min(...values) + 1e-6));
    const last = (values: number[], size: number) => Math.min(size - 1, Math.ceil(Math.max(...values) - 1e-6) - 1);
    const [firstColumn, lastColumn] = [first(us), last(us, width)];
    const [firstRow, lastRow] = [first(vs), last(vs, height)];
    if (firstColumn > lastColumn || firstRow > lastRow) continue;
    for (let row = firstRow; row <= lastRow; row++) clearBits(data, row * rowBytes, firstColumn * bits, (lastColumn - firstColumn + 1) * bits);
  }
}

/** A copy of the image (and its soft mask or stencil mask) with the samples under the boxes cleared. */
export function redactedImage(
  context: PDFContext,
  image: PDFRawStream,
  ctm: Matrix,
  rects: PageRect[],
  resources: PDFDict | undefined,
): PDFRef {
  const samples = readSamples(context, image, resources);
  blank(samples, ctm, rects);
  const copy = context.flateStream(samples.data);
  for (const [key, value] of image.dict.entries()) {
    const name = key.decodeText();
    if (['Filter', 'DecodeParms', 'Length'].includes(name)) continue;
    const target = context.lookup(value);
    // The masks carry the same shapes: they are cleared under the boxes too.
    if ((name === 'SMask' || name === 'Mask') && target instanceof PDFRawStream) copy.dict.set(key, redactedImage(context, target, ctm, rects, undefined));
    else if ((name === 'SMask' || name === 'Mask') && value instanceof PDFRef && !(context.lookup(value) instanceof PDFArray)) throw new Unsupported('A mask that is not an image');
    else copy.dict.set(key, value);
  }
  return context.register(copy);
}
