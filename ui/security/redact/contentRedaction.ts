// Removing only what lies under the boxes from a page's drawing: glyphs whose
// boxes touch a box leave their text (the rest keeps its place), paths and
// images wholly under a box go, path outlines crossing a box lose the part
// inside it, images crossing one have the samples under it cleared, forms are
// redacted inside. Whatever cannot be taken apart soundly (a compressed photo
// or a curve crossing a box, a shading, a font whose glyph widths are not
// known) makes the whole page unsupported: the caller then falls back to the
// page's picture.
import {
  PDFArray,
  PDFDict,
  PDFName,
  PDFNumber,
  PDFRawStream,
  PDFRef,
  StandardFontEmbedder,
  type PDFContext,
  type PDFObject,
} from 'pdf-lib';
import { ContentName, namesIn, parseContent, writeContent, type ContentString, type Operand, type Operation } from './contentStream';
import { apply, boundsOf, IDENTITY, multiply, overlaps, within, type Matrix, type PageRect, type Point } from './geometry';
import { pathBounds, redactPath } from './pathRedaction';
import { redactedImage } from './imageRedaction';
import { Unsupported } from './unsupported';

export { Unsupported };
import { streamBytes } from '../../shared/streamBytes';
import { pageContent } from './pageResources';

const num = (operand: Operand | undefined): number => {
  if (typeof operand !== 'number' || !Number.isFinite(operand)) throw new Unsupported('An operand that is not a number');
  return operand;
};
const numberOf = (value: PDFObject | undefined, fallback: number) => (value instanceof PDFNumber ? value.asNumber() : fallback);

function streamData(stream: PDFObject | undefined): Uint8Array {
  const bytes = streamBytes(stream);
  if (!bytes) throw new Unsupported('A content stream that cannot be read');
  return bytes;
}

/** Glyph widths and heights of one font, in thousandths of the size. */
interface Metrics {
  bytesPerCode: 1 | 2;
  width(code: number): number;
  ascent: number;
  descent: number;
}

const STANDARD_NAMES = new Set([
  'Courier', 'Courier-Bold', 'Courier-Oblique', 'Courier-BoldOblique',
  'Helvetica', 'Helvetica-Bold', 'Helvetica-Oblique', 'Helvetica-BoldOblique',
  'Times-Roman', 'Times-Bold', 'Times-Italic', 'Times-BoldItalic', 'Symbol', 'ZapfDingbats',
]);

/** Codes to glyph names of a standard font: its encoding's, then the font's Differences. */
function standardGlyphNames(embedder: StandardFontEmbedder, encoding: PDFObject | undefined): Map<number, string> {
  const names = new Map<number, string>();
  const base = encoding instanceof PDFDict ? encoding.get(PDFName.of('BaseEncoding')) : encoding;
  const symbolic = embedder.fontName === 'Symbol' || embedder.fontName === 'ZapfDingbats';
  if (symbolic || base === PDFName.of('WinAnsiEncoding') || base === undefined || base === PDFName.of('StandardEncoding') || base === PDFName.of('MacRomanEncoding')) {
    for (const point of embedder.encoding.supportedCodePoints) {
      const { code, name } = embedder.encoding.encodeUnicodeCodePoint(point);
      // The built-in, standard and Mac encodings agree with WinAnsi on printable ASCII only.
      if (symbolic || base === PDFName.of('WinAnsiEncoding') || (code >= 32 && code < 127)) names.set(code, name);
    }
    if (!symbolic && base !== PDFName.of('WinAnsiEncoding')) {
      names.set(39, 'quoteright');
      names.set(96, 'quoteleft');
    }
  } else throw new Unsupported('An unknown base encoding');
  const differences = encoding instanceof PDFDict ? encoding.lookupMaybe(PDFName.of('Differences'), PDFArray) : undefined;
  let code = 0;
  for (const item of differences?.asArray() ?? []) {
    if (item instanceof PDFNumber) code = item.asNumber();
    else if (item instanceof PDFName) names.set(code++, item.decodeText());
  }
  return names;
}

function heights(descriptor: PDFDict | undefined, fallback: [number, number]): [number, number] {
  const bbox = descriptor?.lookupMaybe(PDFName.of('FontBBox'), PDFArray)?.asArray().map((v) => numberOf(v, 0));
  let ascent = numberOf(descriptor?.lookup(PDFName.of('Ascent')), 0) || (bbox ? bbox[3] : 0) || fallback[0];
  let descent = numberOf(descriptor?.lookup(PDFName.of('Descent')), 0) || (bbox ? bbox[1] : 0) || fallback[1];
  return inkHeights(ascent, descent);
}

/**
 * A glyph's ink from the baseline, in thousandths of the size: the font's
 * ascent and descent, held to one em. Fonts give room for accents and deep
 * signs there (Latin Modern: 1127 and -290), which would reach into the
 * lines above and below at ordinary line spacing.
 */
export function inkHeights(ascent: number, descent: number): [number, number] {
  const [top, bottom] = [Math.max(ascent, 500), Math.min(descent, 0)];
  const shrink = Math.min(1, 1000 / (top - bottom));
  return [top * shrink, bottom * shrink];
}

function fontMetrics(context: PDFContext, font: PDFDict): Metrics {
  const subtype = font.get(PDFName.of('Subtype'));
  if (subtype === PDFName.of('Type0')) {
    if (font.get(PDFName.of('Encoding')) !== PDFName.of('Identity-H')) throw new Unsupported('A composite font with another encoding than Identity-H');
    const descendant = context.lookupMaybe(font.lookupMaybe(PDFName.of('DescendantFonts'), PDFArray)?.get(0), PDFDict);
    if (!descendant) throw new Unsupported('A composite font without its descendant');
    const fallbackWidth = numberOf(descendant.lookup(PDFName.of('DW')), 1000);
    const widths = new Map<number, number>();
    const w = descendant.lookupMaybe(PDFName.of('W'), PDFArray)?.asArray().map((item) => context.lookup(item)) ?? [];
    for (let i = 0; i < w.length; ) {
      const first = numberOf(w[i], NaN);
      const next = w[i + 1];
      if (next instanceof PDFArray) {
        next.asArray().forEach((value, k) => widths.set(first + k, numberOf(context.lookup(value), fallbackWidth)));
        i += 2;
      } else {
        const last = numberOf(next, NaN);
        const width = numberOf(w[i + 2], fallbackWidth);
        if (Number.isNaN(first) || Number.isNaN(last) || last - first > 65535) throw new Unsupported('A damaged width list');
        for (let cid = first; cid <= last; cid++) widths.set(cid, width);
        i += 3;
      }
    }
    const [ascent, descent] = heights(descendant.lookupMaybe(PDFName.of('FontDescriptor'), PDFDict), [880, -120]);
    return { bytesPerCode: 2, width: (code) => widths.get(code) ?? fallbackWidth, ascent, descent };
  }
  if (subtype === PDFName.of('Type3')) {
    // Glyph space to text space by the font's own matrix (level, without skew).
    const matrix = font.lookupMaybe(PDFName.of('FontMatrix'), PDFArray)?.asArray().map((v) => numberOf(v, 0)) ?? [];
    if (matrix.length !== 6 || matrix[1] !== 0 || matrix[2] !== 0) throw new Unsupported('A Type 3 font with a turned matrix');
    const first = numberOf(font.lookup(PDFName.of('FirstChar')), 0);
    const list = font.lookupMaybe(PDFName.of('Widths'), PDFArray)?.asArray().map((item) => numberOf(context.lookup(item), 0)) ?? [];
    const bbox = font.lookupMaybe(PDFName.of('FontBBox'), PDFArray)?.asArray().map((v) => numberOf(v, 0)) ?? [0, 0, 0, 0];
    const [ascent, descent] = inkHeights(Math.max(bbox[1] * matrix[3], bbox[3] * matrix[3]) * 1000, Math.min(bbox[1] * matrix[3], bbox[3] * matrix[3]) * 1000);
    return { bytesPerCode: 1, width: (code) => (list[code - first] ?? 0) * matrix[0] * 1000, ascent, descent };
  }
  if (subtype !== PDFName.of('Type1') && subtype !== PDFName.of('TrueType') && subtype !== PDFName.of('MMType1')) {
    throw new Unsupported('A font of an unknown kind');
  }
  const descriptor = font.lookupMaybe(PDFName.of('FontDescriptor'), PDFDict);
  const widths = font.lookupMaybe(PDFName.of('Widths'), PDFArray);
  if (widths) {
    const first = numberOf(font.lookup(PDFName.of('FirstChar')), 0);
    const missing = numberOf(descriptor?.lookup(PDFName.of('MissingWidth')), 0);
    const list = widths.asArray().map((item) => numberOf(context.lookup(item), missing));
    const [ascent, descent] = heights(descriptor, [800, -200]);
    return { bytesPerCode: 1, width: (code) => list[code - first] ?? missing, ascent, descent };
  }
  const base = font.lookupMaybe(PDFName.of('BaseFont'), PDFName)?.decodeText().replace(/^[A-Z]{6}\+/, '') ?? '';
  if (!STANDARD_NAMES.has(base)) throw new Unsupported(`A font without widths: ${base}`);
  const embedder = StandardFontEmbedder.for(base as Parameters<typeof StandardFontEmbedder.for>[0]);
  const names = standardGlyphNames(embedder, font.lookup(PDFName.of('Encoding')));
  const [ascent, descent] = inkHeights(Number(embedder.font.Ascender ?? 0) || embedder.font.FontBBox[3], Number(embedder.font.Descender ?? 0) || embedder.font.FontBBox[1]);
  return {
    bytesPerCode: 1,
    width: (code) => {
      const name = names.get(code);
      const width = name === undefined ? undefined : embedder.font.getWidthOfGlyph(name);
      if (width === undefined) throw new Unsupported(`A code without a known width: ${code}`);
      return width;
    },
    ascent,
    descent,
  };
}

interface GraphicsState {
  ctm: Matrix;
  font: Metrics | null;
  size: number;
  charSpacing: number;
  wordSpacing: number;
  scale: number;
  leading: number;
  rise: number;
  render: number;
  /** Bounds on the page of the clipping path; null while nothing clips. */
  clip: PageRect | null;
}

/** What the redaction changed in a holder's resources: forms and images redrawn under new names. */
export interface RedactedContent {
  operations: Operation[];
  /** New XObject entries for the holder's resources. */
  added: Map<string, PDFRef>;
  changed: boolean;
}

/** Zero-width glyphs still take this much room, so marks that sit on a removed letter go with it. */
const MIN_GLYPH_WIDTH = 200;
const MAX_DEPTH = 8;

export class ContentRedactor {
  private readonly fonts = new Map<PDFObject, Metrics | Unsupported>();
  private counter = 0;

  constructor(
    private readonly context: PDFContext,
    private readonly rects: PageRect[],
  ) {}

  private touches(bounds: PageRect) {
    return this.rects.some((rect) => overlaps(rect, bounds));
  }

  private underOne(bounds: PageRect) {
    return this.rects.some((rect) => within(bounds, rect));
  }

  private metrics(resources: PDFDict | undefined, name: string): Metrics | null {
    const ref = resources?.lookupMaybe(PDFName.of('Font'), PDFDict)?.get(PDFName.of(name));
    const font = this.context.lookupMaybe(ref, PDFDict);
    if (!ref || !font) return null;
    if (!this.fonts.has(ref)) {
      try {
        this.fonts.set(ref, fontMetrics(this.context, font));
      } catch (error) {
        this.fonts.set(ref, error instanceof Unsupported ? error : new Unsupported(String(error)));
      }
    }
    const found = this.fonts.get(ref)!;
    if (found instanceof Unsupported) throw found;
    return found;
  }

  /** The operations with what lies under the boxes taken out. Throws Unsupported. */
  redact(operations: Operation[], resources: PDFDict | undefined, start: Matrix = IDENTITY, depth = 0): RedactedContent {
    if (depth > MAX_DEPTH) throw new Unsupported('Forms nested too deep');
    const out: Operation[] = [];
    const added = new Map<string, PDFRef>();
    let changed = false;
    let gs: GraphicsState = { ctm: start, font: null, size: 0, charSpacing: 0, wordSpacing: 0, scale: 1, leading: 0, rise: 0, render: 0, clip: null };
    const saved: GraphicsState[] = [];
    let tm: Matrix = IDENTITY;
    let tlm: Matrix = IDENTITY;
    const marked: Array<{ operation: Operation; touched: boolean }> = [];
    let path: Operation[] = [];

    const nextLine = (tx: number, ty: number) => {
      tlm = multiply([1, 0, 0, 1, tx, ty], tlm);
      tm = tlm;
    };

    /** Shows the items, returning the TJ items that keep only the glyphs outside the boxes, or null when none went. */
    const show = (items: Array<ContentString | number>): Array<ContentString | number> | null => {
      const font = gs.font;
      if (!font) throw new Unsupported('Text without a font');
      const kept: Array<ContentString | number> = [];
      let removed = false;
      let run: number[] = [];
      const flush = () => {
        if (run.length > 0) kept.push({ bytes: Uint8Array.from(run) });
        run = [];
      };
      const gap = (value: number) => {
        flush();
        const last = kept[kept.length - 1];
        if (typeof last === 'number') kept[kept.length - 1] = last + value;
        else kept.push(value);
      };
      for (const item of items) {
        if (typeof item === 'number') {
          tm = multiply([1, 0, 0, 1, (-item / 1000) * gs.size * gs.scale, 0], tm);
          gap(item);
          continue;
        }
        const { bytes } = item;
        for (let i = 0; i + font.bytesPerCode <= bytes.length; i += font.bytesPerCode) {
          const code = font.bytesPerCode === 2 ? bytes[i] * 256 + bytes[i + 1] : bytes[i];
          const width = font.width(code) / 1000;
          const trm = multiply(multiply([gs.size * gs.scale, 0, 0, gs.size, 0, gs.rise], tm), gs.ctm);
          const right = Math.max(width, MIN_GLYPH_WIDTH / 1000);
          const glyph = boundsOf(
            [
              [0, font.descent / 1000],
              [right, font.descent / 1000],
              [0, font.ascent / 1000],
              [right, font.ascent / 1000],
            ].map((corner) => apply(trm, corner as Point)),
          );
          const spacing = gs.charSpacing + (font.bytesPerCode === 1 && code === 32 ? gs.wordSpacing : 0);
          const advance = (width * gs.size + spacing) * gs.scale;
          if (this.touches(glyph)) {
            if (gs.render >= 4) throw new Unsupported('Clipping text under a box');
            if (gs.size * gs.scale === 0) throw new Unsupported('Text of size 0');
            removed = true;
            gap((-advance * 1000) / (gs.size * gs.scale));
          } else run.push(...bytes.subarray(i, i + font.bytesPerCode));
          tm = multiply([1, 0, 0, 1, advance, 0], tm);
        }
      }
      flush();
      if (!removed) return null;
      for (const entry of marked) entry.touched = true;
      return kept;
    };

    const emitShow = (operation: Operation, items: Array<ContentString | number>, before: Operation[]) => {
      const kept = show(items);
      if (!kept) {
        out.push(operation);
        return;
      }
      changed = true;
      out.push(...before, { operator: 'TJ', operands: [kept] });
    };

    const paintPath = (paint: Operation) => {
      const construction = path;
      path = [];
      const clip = construction.some((op) => op.operator === 'W' || op.operator === 'W*');
      if (clip) {
        const bounds = pathBounds(construction, gs.ctm) ?? { left: 0, right: 0, bottom: 0, top: 0 };
        gs.clip = gs.clip ? intersection(gs.clip, bounds) : bounds;
      }
      const result = redactPath(construction.filter((op) => op.operator !== 'W' && op.operator !== 'W*'), paint.operator, gs.ctm, this.rects);
      if (result === null) {
        out.push(...construction, paint);
        return;
      }
      if (clip) throw new Unsupported('A clipping path under a box');
      changed = true;
      if (result.length > 0) out.push(...result, paint);
    };

    for (const operation of operations) {
      const { operator, operands } = operation;
      if (path.length > 0 || ['m', 're'].includes(operator)) {
        if (['m', 'l', 'c', 'v', 'y', 'h', 're', 'W', 'W*'].includes(operator)) {
          path.push(operation);
          continue;
        }
        if (['S', 's', 'f', 'F', 'f*', 'B', 'B*', 'b', 'b*', 'n'].includes(operator)) {
          paintPath(operation);
          continue;
        }
        // A path left unpainted: it draws nothing.
        out.push(...path);
        path = [];
      }
      switch (operator) {
        case 'q':
          saved.push({ ...gs });
          break;
        case 'Q':
          gs = saved.pop() ?? gs;
          break;
        case 'cm':
          gs.ctm = multiply(operands.map(num) as Matrix, gs.ctm);
          break;
        case 'BT':
          tm = tlm = IDENTITY;
          break;
        case 'Tf':
          if (!(operands[0] instanceof ContentName)) throw new Unsupported('A font that is not named');
          gs.font = this.metrics(resources, operands[0].name);
          gs.size = num(operands[1]);
          break;
        case 'Tc':
          gs.charSpacing = num(operands[0]);
          break;
        case 'Tw':
          gs.wordSpacing = num(operands[0]);
          break;
        case 'Tz':
          gs.scale = num(operands[0]) / 100;
          break;
        case 'TL':
          gs.leading = num(operands[0]);
          break;
        case 'Ts':
          gs.rise = num(operands[0]);
          break;
        case 'Tr':
          gs.render = num(operands[0]);
          break;
        case 'Td':
          nextLine(num(operands[0]), num(operands[1]));
          break;
        case 'TD':
          gs.leading = -num(operands[1]);
          nextLine(num(operands[0]), num(operands[1]));
          break;
        case 'Tm':
          tm = tlm = operands.map(num) as Matrix;
          break;
        case 'T*':
          nextLine(0, -gs.leading);
          break;
        case 'Tj':
          emitShow(operation, [operands[0] as ContentString], []);
          continue;
        case 'TJ':
          emitShow(operation, (operands[0] as Operand[]).filter((item): item is ContentString | number => typeof item === 'number' || (item !== null && typeof item === 'object' && 'bytes' in item)), []);
          continue;
        case "'":
          nextLine(0, -gs.leading);
          emitShow(operation, [operands[0] as ContentString], [{ operator: 'T*', operands: [] }]);
          continue;
        case '"': {
          gs.wordSpacing = num(operands[0]);
          gs.charSpacing = num(operands[1]);
          nextLine(0, -gs.leading);
          const before = [
            { operator: 'Tw', operands: [operands[0]] },
            { operator: 'Tc', operands: [operands[1]] },
            { operator: 'T*', operands: [] },
          ];
          emitShow(operation, [operands[2] as ContentString], before);
          continue;
        }
        case 'BMC':
        case 'BDC':
          marked.push({ operation, touched: false });
          break;
        case 'EMC': {
          const entry = marked.pop();
          if (entry?.touched) this.forgetAlternates(entry.operation, resources);
          break;
        }
        case 'Do': {
          const result = this.drawObject(operation, resources, gs.ctm, depth);
          if (result === 'keep') break;
          changed = true;
          if (result === 'drop') continue;
          added.set(result.name, result.ref);
          out.push({ operator: 'Do', operands: [new ContentName(result.name)] });
          continue;
        }
        case 'BI': {
          const bounds = boundsOf([[0, 0], [1, 0], [0, 1], [1, 1]].map((p) => apply(gs.ctm, p as Point)));
          if (!this.touches(bounds)) break;
          if (!this.underOne(bounds)) throw new Unsupported('An inline image crossing a box');
          changed = true;
          continue;
        }
        case 'sh': {
          // A shading fills the clip: it matters only where that meets a box.
          const bounds = gs.clip ?? { left: -Infinity, right: Infinity, bottom: -Infinity, top: Infinity };
          if (!this.touches(bounds)) break;
          if (!this.underOne(bounds)) throw new Unsupported('A shading crossing a box');
          changed = true;
          continue;
        }
        default:
          break;
      }
      out.push(operation);
    }
    out.push(...path);
    return { operations: out, added, changed };
  }

  /** A marked sequence that lost glyphs loses its replacement and alternate texts, which would tell them. */
  private forgetAlternates(operation: Operation, resources: PDFDict | undefined) {
    if (operation.operator !== 'BDC') return;
    const properties = operation.operands[1];
    if (properties instanceof Map) {
      for (const key of ['ActualText', 'Alt', 'E']) properties.delete(key);
    } else if (properties instanceof ContentName) {
      const named = resources?.lookupMaybe(PDFName.of('Properties'), PDFDict)?.lookupMaybe(PDFName.of(properties.name), PDFDict);
      if (named && ['ActualText', 'Alt', 'E'].some((key) => named.has(PDFName.of(key)))) throw new Unsupported('Named properties with alternate text');
    }
  }

  /** Keeps, drops, or redraws under a new name an image or a form. */
  private drawObject(operation: Operation, resources: PDFDict | undefined, ctm: Matrix, depth: number): 'keep' | 'drop' | { name: string; ref: PDFRef } {
    const [name] = operation.operands;
    if (!(name instanceof ContentName)) return 'keep';
    const target = this.context.lookup(resources?.lookupMaybe(PDFName.of('XObject'), PDFDict)?.get(PDFName.of(name.name)));
    if (!(target instanceof PDFRawStream)) return 'keep';
    const subtype = target.dict.get(PDFName.of('Subtype'));
    if (subtype === PDFName.of('Image')) {
      const bounds = boundsOf([[0, 0], [1, 0], [0, 1], [1, 1]].map((p) => apply(ctm, p as Point)));
      if (!this.touches(bounds)) return 'keep';
      if (this.underOne(bounds)) return 'drop';
      return { name: `KvRedacted${++this.counter}`, ref: redactedImage(this.context, target, ctm, this.rects, resources) };
    }
    if (subtype !== PDFName.of('Form')) return 'keep';
    const matrix = target.dict.lookupMaybe(PDFName.of('Matrix'), PDFArray)?.asArray().map((v) => numberOf(v, 0));
    const inner = multiply(matrix?.length === 6 ? (matrix as Matrix) : IDENTITY, ctm);
    const bbox = target.dict.lookupMaybe(PDFName.of('BBox'), PDFArray)?.asArray().map((v) => numberOf(v, 0));
    if (bbox?.length === 4) {
      const bounds = boundsOf([[bbox[0], bbox[1]], [bbox[2], bbox[1]], [bbox[0], bbox[3]], [bbox[2], bbox[3]]].map((p) => apply(inner, p as Point)));
      if (!this.touches(bounds)) return 'keep';
      if (this.underOne(bounds)) return 'drop';
    }
    const own = target.dict.lookupMaybe(PDFName.of('Resources'), PDFDict);
    const result = this.redact(parseContent(streamData(target)), own ?? resources, inner, depth + 1);
    if (!result.changed) return 'keep';
    const stream = this.context.flateStream(writeContent(result.operations));
    for (const [key, value] of target.dict.entries()) if (!['Filter', 'DecodeParms', 'Length'].includes(key.decodeText())) stream.dict.set(key, value);
    if (result.added.size > 0) {
      if (!own) throw new Unsupported('A form drawing with its page\'s resources');
      stream.dict.set(PDFName.of('Resources'), withXObjects(this.context, own, result));
    }
    const ref = this.context.register(stream);
    return { name: `KvRedacted${++this.counter}`, ref };
  }
}

const intersection = (a: PageRect, b: PageRect): PageRect => {
  const [left, bottom] = [Math.max(a.left, b.left), Math.max(a.bottom, b.bottom)];
  return { left, bottom, right: Math.max(left, Math.min(a.right, b.right)), top: Math.max(bottom, Math.min(a.top, b.top)) };
};

/** A copy of resources whose XObjects are those the operations still name, and the ones added. */
export function withXObjects(context: PDFContext, resources: PDFDict | undefined, { operations, added }: Pick<RedactedContent, 'operations' | 'added'>): PDFDict {
  const used = namesIn(operations);
  const copy = resources ? resources.clone(context) : context.obj({});
  const xobjects = context.obj({});
  for (const [key, value] of resources?.lookupMaybe(PDFName.of('XObject'), PDFDict)?.entries() ?? []) if (used.has(key.decodeText())) xobjects.set(key, value);
  for (const [name, ref] of added) xobjects.set(PDFName.of(name), ref);
  copy.set(PDFName.of('XObject'), xobjects);
  return copy;
}

/** A page's content streams read and joined; throws Unsupported when one cannot be read. */
export function readPageContent(context: PDFContext, node: PDFDict): Operation[] {
  const bytes = pageContent(context, node);
  if (!bytes) throw new Unsupported('A content stream that cannot be read');
  return parseContent(bytes);
}
