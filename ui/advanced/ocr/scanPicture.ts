// A page that is nothing but one scanned picture (as img2pdf and most scanners
// write them) is read from the picture's own bytes, not drawn: a JPEG as it
// is, and deflated rows with PNG predictors wrapped as the PNG file they came
// from. The engine then reads the same pixels the command line reads from the
// scan, and the page's decoding and drawing at full resolution are saved.
import { PDFArray, PDFDict, PDFName, PDFNumber, PDFRawStream, type PDFDocument, type PDFObject, type PDFPage } from 'pdf-lib';
import { streamBytes } from '../../shared/streamBytes';
import type { Transform } from './textLayer';

export interface ScanPicture {
  /** An image file the engine reads: PNG or JPEG. */
  image: Uint8Array;
  /** From the page's user space to the picture's pixels. */
  transform: Transform;
  dpi: number;
}

const name = (value: PDFObject | undefined) => (value instanceof PDFName ? value.decodeText() : null);
const numberOf = (value: PDFObject | undefined) => (value instanceof PDFNumber ? value.asNumber() : NaN);

// q, a cm of an upright picture, one Do, Q: the whole of such a page's content.
const NUMBER = '([-+]?(?:\\d+\\.?\\d*|\\.\\d+))';
const PICTURE_ONLY = new RegExp(`^\\s*(?:q\\s+)?${Array(6).fill(NUMBER).join('\\s+')}\\s+cm\\s+/([^\\s/\\[\\]()<>{}%]+)\\s+Do\\s*(?:Q\\s*)?$`);

function contentText(page: PDFPage): string | null {
  const { context } = page.doc;
  const contents = page.node.Contents();
  const streams = contents instanceof PDFArray ? contents.asArray().map((ref) => context.lookup(ref)) : [contents];
  const parts: string[] = [];
  for (const stream of streams) {
    const bytes = streamBytes(stream);
    if (!bytes || bytes.length > 4096) return null;
    parts.push(new TextDecoder('latin1').decode(bytes));
  }
  return parts.join('\n');
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Uint8Array, from: number, to: number): number {
  let c = 0xffffffff;
  for (let i = from; i < to; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/** A PNG file of `rows` (zlib data of rows that each start with a PNG filter byte). */
export function pngFile(rows: Uint8Array, width: number, height: number, bits: number, colour: boolean, dpi: number): Uint8Array {
  const chunks: Array<[string, Uint8Array]> = [];
  const header = new Uint8Array(13);
  const headerView = new DataView(header.buffer);
  headerView.setUint32(0, width);
  headerView.setUint32(4, height);
  header.set([bits, colour ? 2 : 0, 0, 0, 0], 8);
  chunks.push(['IHDR', header]);
  const density = new Uint8Array(9);
  const perMetre = Math.round(dpi / 0.0254);
  new DataView(density.buffer).setUint32(0, perMetre);
  new DataView(density.buffer).setUint32(4, perMetre);
  density[8] = 1;
  chunks.push(['pHYs', density], ['IDAT', rows], ['IEND', new Uint8Array(0)]);
  const size = 8 + chunks.reduce((sum, [, data]) => sum + 12 + data.length, 0);
  const file = new Uint8Array(size);
  const view = new DataView(file.buffer);
  file.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  let at = 8;
  for (const [type, data] of chunks) {
    view.setUint32(at, data.length);
    for (let i = 0; i < 4; i++) file[at + 4 + i] = type.charCodeAt(i);
    file.set(data, at + 8);
    view.setUint32(at + 8 + data.length, crc32(file, at + 4, at + 8 + data.length));
    at += 12 + data.length;
  }
  return file;
}

/** The picture's bytes as an image file, when the engine can read them as they are. */
function pictureFile(stream: PDFRawStream, width: number, height: number, dpi: number): Uint8Array | null {
  const { dict, contents } = stream;
  const context = dict.context;
  let filter: PDFObject | undefined = dict.lookup(PDFName.of('Filter'));
  if (filter instanceof PDFArray && filter.size() === 1) filter = context.lookup(filter.get(0));
  let parms: PDFObject | undefined = dict.lookup(PDFName.of('DecodeParms'));
  if (parms instanceof PDFArray && parms.size() === 1) parms = context.lookup(parms.get(0));
  const space = name(dict.lookup(PDFName.of('ColorSpace')));
  const bits = numberOf(dict.lookup(PDFName.of('BitsPerComponent')));
  if (name(filter) === 'DCTDecode') {
    // A JPEG whose frame is the picture's, in grey or colour.
    const frame = jpegFrame(contents);
    return frame && frame.width === width && frame.height === height && [1, 3].includes(frame.components) ? contents : null;
  }
  if (name(filter) !== 'FlateDecode' || !(parms instanceof PDFDict)) return null;
  const colours = space === 'DeviceRGB' ? 3 : 1;
  const predictor = numberOf(parms.lookup(PDFName.of('Predictor')));
  const fits =
    predictor >= 10 &&
    predictor <= 15 &&
    (numberOf(parms.lookup(PDFName.of('Colors'))) || 1) === colours &&
    (numberOf(parms.lookup(PDFName.of('BitsPerComponent'))) || 8) === bits &&
    (numberOf(parms.lookup(PDFName.of('Columns'))) || 1) === width &&
    (bits === 8 || (colours === 1 && bits === 1)) &&
    // A zlib header.
    contents.length > 2 &&
    (contents[0] & 0x0f) === 8 &&
    ((contents[0] << 8) | contents[1]) % 31 === 0;
  return fits ? pngFile(contents, width, height, bits, colours === 3, dpi) : null;
}

/** The size and components of a JPEG's frame; null when there is none before the scan. */
export function jpegFrame(bytes: Uint8Array): { width: number; height: number; components: number } | null {
  if (bytes[0] !== 0xff || bytes[1] !== 0xd8) return null;
  let at = 2;
  while (at + 9 < bytes.length) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1];
    if (marker === 0xff) {
      at++;
      continue;
    }
    const length = (bytes[at + 2] << 8) | bytes[at + 3];
    // Baseline, extended and progressive Huffman frames.
    if (marker === 0xc0 || marker === 0xc1 || marker === 0xc2)
      return { height: (bytes[at + 5] << 8) | bytes[at + 6], width: (bytes[at + 7] << 8) | bytes[at + 8], components: bytes[at + 9] };
    if (marker === 0xda) return null;
    at += 2 + length;
  }
  return null;
}

/**
 * The page's one picture as an image file with its transform, when the page
 * draws nothing else, upright and unrotated, and the picture is grey or RGB
 * without masks or a decode array; null for every other page (it is drawn),
 * and for one the writing library cannot read.
 */
export function scanPicture(doc: PDFDocument, pageIndex: number): ScanPicture | null {
  try {
    return onlyPicture(doc.getPage(pageIndex));
  } catch {
    return null;
  }
}

function onlyPicture(page: PDFPage): ScanPicture | null {
  if ((page.getRotation().angle % 360) !== 0) return null;
  const text = contentText(page);
  const match = text && PICTURE_ONLY.exec(text);
  if (!match) return null;
  const [a, b, c, d, e, f] = match.slice(1, 7).map(Number);
  if (!(a > 0 && d > 0 && b === 0 && c === 0)) return null;
  const objects = page.node.Resources()?.lookup(PDFName.of('XObject'));
  const stream = objects instanceof PDFDict ? objects.lookup(PDFName.of(match[7])) : undefined;
  if (!(stream instanceof PDFRawStream)) return null;
  const { dict } = stream;
  const width = numberOf(dict.lookup(PDFName.of('Width')));
  const height = numberOf(dict.lookup(PDFName.of('Height')));
  const space = name(dict.lookup(PDFName.of('ColorSpace')));
  const plain =
    name(dict.lookup(PDFName.of('Subtype'))) === 'Image' &&
    (space === 'DeviceGray' || space === 'DeviceRGB') &&
    ['ImageMask', 'Mask', 'SMask', 'Decode'].every((key) => dict.get(PDFName.of(key)) === undefined) &&
    width > 0 &&
    height > 0;
  if (!plain) return null;
  const dpi = Math.max((width / a) * 72, (height / d) * 72);
  const image = pictureFile(stream, width, height, dpi);
  if (!image) return null;
  // The picture fills the unit square of its matrix; its first row is the square's top.
  const transform: Transform = [width / a, 0, 0, -height / d, (-e * width) / a, ((f + d) * height) / d];
  return { image, transform, dpi };
}
