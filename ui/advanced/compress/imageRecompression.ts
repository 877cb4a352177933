// The pictures inside pages that keep their text: each large enough image is
// drawn again as a JPEG at the preset's resolution and quality, and takes the
// old image's place where that is smaller. Everything else of the page stays.
import { PDFArray, PDFDict, PDFName, PDFNumber, PDFRawStream, PDFRef, PDFStream, type PDFContext, type PDFPage } from 'pdf-lib';
import { PredictorError, unpredictedSamples } from '../../shared/pngPredictors';
import { streamBytes } from '../../shared/streamBytes';

/** What the environment redraws: JPEG bytes, or RGBA pixels of a decoded image. */
export type ImageSource = { jpeg: Uint8Array } | { rgba: Uint8ClampedArray; width: number; height: number };

export interface ImageRecoder {
  /** The image drawn at `width` x `height` pixels, as JPEG bytes of the given quality. */
  recodeImage(source: ImageSource, width: number, height: number, quality: number): Promise<Uint8Array>;
}

// Smaller pictures (icons, rules, bullets) gain too little to be worth a lossy copy.
const SMALLEST_SIDE = 96;
// A copy that saves less than this share is not worth its loss of quality.
const WORTHWHILE = 0.9;

interface Candidate {
  ref: PDFRef;
  stream: PDFStream;
  width: number;
  height: number;
  components: 1 | 3;
}

const name = (dict: PDFDict, key: string) => {
  const value = dict.lookup(PDFName.of(key));
  return value instanceof PDFName ? value : undefined;
};

function componentsOf(context: PDFContext, space: unknown): 1 | 3 | null {
  const value = space instanceof PDFRef ? context.lookup(space) : space;
  if (value === PDFName.of('DeviceRGB')) return 3;
  if (value === PDFName.of('DeviceGray')) return 1;
  // An ICC-based space of one or three components reads as grey or RGB.
  if (value instanceof PDFArray && value.size() === 2 && value.lookup(0) === PDFName.of('ICCBased')) {
    const profile = value.lookup(1);
    const n = profile instanceof PDFStream ? profile.dict.lookup(PDFName.of('N')) : undefined;
    if (n instanceof PDFNumber && (n.asNumber() === 1 || n.asNumber() === 3)) return n.asNumber() as 1 | 3;
  }
  return null;
}

/** The image objects the pages draw, directly or through the forms they draw. */
export function imagesDrawnBy(context: PDFContext, pages: PDFPage[]): Set<PDFRef> {
  const images = new Set<PDFRef>();
  const seen = new Set<PDFDict>();
  const visit = (resources: PDFDict | undefined) => {
    if (!resources || seen.has(resources)) return;
    seen.add(resources);
    const xobjects = resources.lookupMaybe(PDFName.of('XObject'), PDFDict);
    for (const value of xobjects?.values() ?? []) {
      if (!(value instanceof PDFRef)) continue;
      const object = context.lookup(value);
      if (!(object instanceof PDFStream)) continue;
      const subtype = object.dict.lookup(PDFName.of('Subtype'));
      if (subtype === PDFName.of('Image')) images.add(value);
      else if (subtype === PDFName.of('Form')) visit(object.dict.lookupMaybe(PDFName.of('Resources'), PDFDict));
    }
  };
  for (const page of pages) visit(page.node.Resources());
  return images;
}

/** Of `among`, the image objects a JPEG copy can stand in for: 8-bit grey or RGB, no mask of their own, no decode array. */
export function recodableImages(context: PDFContext, among: Set<PDFRef>): Candidate[] {
  const found: Candidate[] = [];
  for (const ref of among) {
    const object = context.lookup(ref);
    if (!(object instanceof PDFStream)) continue;
    const { dict } = object;
    if (name(dict, 'Subtype') !== PDFName.of('Image')) continue;
    const width = dict.lookup(PDFName.of('Width'));
    const height = dict.lookup(PDFName.of('Height'));
    const bits = dict.lookup(PDFName.of('BitsPerComponent'));
    if (!(width instanceof PDFNumber) || !(height instanceof PDFNumber) || !(bits instanceof PDFNumber) || bits.asNumber() !== 8) continue;
    if (width.asNumber() < SMALLEST_SIDE || height.asNumber() < SMALLEST_SIDE) continue;
    if (dict.has(PDFName.of('ImageMask')) || dict.has(PDFName.of('Mask')) || dict.has(PDFName.of('Decode'))) continue;
    // An image that is itself another image's soft mask stays exact.
    if (dict.has(PDFName.of('Matte'))) continue;
    const components = componentsOf(context, dict.get(PDFName.of('ColorSpace')));
    if (components === null) continue;
    const filter = dict.lookup(PDFName.of('Filter'));
    const single = filter instanceof PDFArray && filter.size() === 1 ? filter.lookup(0) : filter;
    // Flate samples are read back here, PNG predictors undone (see `sourceOf`).
    const supported = single === undefined || single === PDFName.of('DCTDecode') || single === PDFName.of('FlateDecode');
    if (!supported) continue;
    found.push({ ref, stream: object, width: width.asNumber(), height: height.asNumber(), components });
  }
  // Soft masks are referenced by their images: leave them exact.
  const masks = new Set<PDFRef>();
  for (const candidate of found) {
    const mask = candidate.stream.dict.get(PDFName.of('SMask'));
    if (mask instanceof PDFRef) masks.add(mask);
  }
  return found.filter((candidate) => !masks.has(candidate.ref));
}

function sourceOf(candidate: Candidate): ImageSource | null {
  const filter = candidate.stream.dict.lookup(PDFName.of('Filter'));
  const single = filter instanceof PDFArray ? filter.lookup(0) : filter;
  if (single === PDFName.of('DCTDecode')) return { jpeg: candidate.stream.getContents() };
  const { width, height, components } = candidate;
  const decoded = streamBytes(candidate.stream);
  if (!decoded) return null;
  let samples: Uint8Array;
  try {
    samples = unpredictedSamples(candidate.stream.dict.context, candidate.stream.dict.get(PDFName.of('DecodeParms')), decoded, {
      width,
      height,
      bits: 8 * components,
    });
  } catch (error) {
    // Samples that cannot be read back stay as they are.
    if (error instanceof PredictorError) return null;
    throw error;
  }
  if (samples.length < width * height * components) return null;
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0, o = 0; o < rgba.length; i += components, o += 4) {
    rgba[o] = samples[i];
    rgba[o + 1] = samples[i + (components === 3 ? 1 : 0)];
    rgba[o + 2] = samples[i + (components === 3 ? 2 : 0)];
    rgba[o + 3] = 255;
  }
  return { rgba, width, height };
}

/**
 * Redraws the recodable images of `among` no larger than `longestSide` pixels,
 * at `quality`; returns how many were replaced.
 */
export async function recompressImages(
  context: PDFContext,
  among: Set<PDFRef>,
  recoder: ImageRecoder,
  { longestSide, quality, onImage }: { longestSide: number; quality: number; onImage?: (done: number, total: number) => void },
): Promise<number> {
  const candidates = recodableImages(context, among);
  let replaced = 0;
  for (const [index, candidate] of candidates.entries()) {
    onImage?.(index + 1, candidates.length);
    const source = sourceOf(candidate);
    if (!source) continue;
    const shrink = Math.min(1, longestSide / Math.max(candidate.width, candidate.height));
    const width = Math.max(1, Math.round(candidate.width * shrink));
    const height = Math.max(1, Math.round(candidate.height * shrink));
    let jpeg: Uint8Array;
    try {
      jpeg = await recoder.recodeImage(source, width, height, quality);
    } catch {
      // An image the platform cannot decode stays as it was.
      continue;
    }
    if (jpeg.byteLength === 0 || jpeg.byteLength >= candidate.stream.getContentsSize() * WORTHWHILE) continue;
    const dict = candidate.stream.dict.clone(context);
    dict.set(PDFName.of('Width'), PDFNumber.of(width));
    dict.set(PDFName.of('Height'), PDFNumber.of(height));
    dict.set(PDFName.of('Filter'), PDFName.of('DCTDecode'));
    dict.set(PDFName.of('ColorSpace'), PDFName.of('DeviceRGB'));
    dict.delete(PDFName.of('DecodeParms'));
    context.assign(candidate.ref, PDFRawStream.of(dict, jpeg));
    replaced++;
  }
  return replaced;
}
