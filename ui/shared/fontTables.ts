// The bundled fonts draw each character's own glyph. Shaping tables make the
// font library reorder and merge glyphs (Indic scripts), which scrambles the
// extracted text and trips its Indic shaper, so the build keeps only the tables
// that outlines, metrics and the character map live in.

const KEPT_TABLES = new Set(['cmap', 'glyf', 'loca', 'head', 'hhea', 'hmtx', 'maxp', 'name', 'OS/2', 'post', 'cvt ', 'fpgm', 'prep']);
const TRUETYPE_OUTLINES = 0x00010000;
const HEAD_CHECKSUM_ADJUSTMENT = 8;

const checksum = (bytes: Uint8Array) => {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let sum = 0;
  for (let i = 0; i < bytes.length; i += 4) {
    const word = i + 4 <= bytes.length ? view.getUint32(i) : [0, 1, 2, 3].reduce((w, k) => (w << 8) | (bytes[i + k] ?? 0), 0) >>> 0;
    sum = (sum + word) >>> 0;
  }
  return sum;
};

/** Table tags of a TrueType font, in directory order. */
export function fontTableTags(font: Uint8Array): string[] {
  const view = new DataView(font.buffer, font.byteOffset, font.byteLength);
  const count = view.getUint16(4);
  return Array.from({ length: count }, (_, i) => String.fromCharCode(...font.subarray(12 + 16 * i, 16 + 16 * i)));
}

interface FontTable {
  tag: string;
  data: Uint8Array;
}

/** The tables of `font` (a TrueType file), each a copy with its own buffer. */
function readTables(font: Uint8Array): FontTable[] {
  const view = new DataView(font.buffer, font.byteOffset, font.byteLength);
  if (view.getUint32(0) !== TRUETYPE_OUTLINES) throw new Error('Not a TrueType font');
  return fontTableTags(font).map((tag, i) => {
    const record = 12 + 16 * i;
    const offset = view.getUint32(record + 8);
    const length = view.getUint32(record + 12);
    if (offset + length > font.length) throw new Error(`Font table ${tag} lies outside the file`);
    // A copy with its own buffer (a Node Buffer's slice would share the file's).
    return { tag, data: new Uint8Array(font.subarray(offset, offset + length)) };
  });
}

/** A TrueType file of `tables`, with their checksums and head's adjustment. */
function writeFont(tables: FontTable[]): Uint8Array {
  const count = tables.length;
  const headerLength = 12 + 16 * count;
  const total = tables.reduce((end, { data }) => end + Math.ceil(data.length / 4) * 4, headerLength);
  const out = new Uint8Array(total);
  const outView = new DataView(out.buffer);
  const power = 2 ** Math.floor(Math.log2(count));
  outView.setUint32(0, TRUETYPE_OUTLINES);
  outView.setUint16(4, count);
  outView.setUint16(6, power * 16);
  outView.setUint16(8, Math.log2(power));
  outView.setUint16(10, count * 16 - power * 16);
  let offset = headerLength;
  let headOffset = -1;
  tables.forEach(({ tag, data }, i) => {
    if (tag === 'head') {
      headOffset = offset;
      new DataView(data.buffer).setUint32(HEAD_CHECKSUM_ADJUSTMENT, 0);
    }
    const record = 12 + 16 * i;
    for (let k = 0; k < 4; k++) out[record + k] = tag.charCodeAt(k);
    outView.setUint32(record + 4, checksum(data));
    outView.setUint32(record + 8, offset);
    outView.setUint32(record + 12, data.length);
    out.set(data, offset);
    offset += Math.ceil(data.length / 4) * 4;
  });
  if (headOffset >= 0) outView.setUint32(headOffset + HEAD_CHECKSUM_ADJUSTMENT, (0xb1b0afba - checksum(out)) >>> 0);
  return out;
}

/** `font` (a TrueType file) without its shaping and positioning tables. */
export function withoutShapingTables(font: Uint8Array): Uint8Array {
  return writeFont(readTables(font).filter(({ tag }) => KEPT_TABLES.has(tag)));
}

const HEAD_LOCA_FORMAT = 50;

/**
 * `font` with every glyph's data padded to an even length. The font library's
 * subsets store glyph offsets halved when they are small, so a glyph of odd
 * length (Droid Sans Fallback has thousands) shifts every glyph after it and
 * the embedded subset draws nothing.
 */
export function withEvenGlyphs(font: Uint8Array): Uint8Array {
  const tables = readTables(font);
  const table = (tag: string) => tables.find((t) => t.tag === tag);
  const [head, loca, glyf] = [table('head'), table('loca'), table('glyf')];
  // Offsets stored halved are even already.
  if (!head || !loca || !glyf || new DataView(head.data.buffer).getInt16(HEAD_LOCA_FORMAT) !== 1) return font;
  const locaView = new DataView(loca.data.buffer);
  const offsets = Array.from({ length: loca.data.length / 4 }, (_, i) => locaView.getUint32(4 * i));
  const glyphs = offsets.slice(1).map((end, i) => glyf.data.subarray(offsets[i], end));
  if (glyphs.every((glyph) => glyph.length % 2 === 0)) return font;
  const padded = new Uint8Array(glyphs.reduce((total, glyph) => total + glyph.length + (glyph.length % 2), 0));
  let at = 0;
  glyphs.forEach((glyph, i) => {
    locaView.setUint32(4 * i, at);
    padded.set(glyph, at);
    at += glyph.length + (glyph.length % 2);
  });
  locaView.setUint32(4 * glyphs.length, at);
  glyf.data = padded;
  return writeFont(tables);
}

/** The copy of a font file the interface serves: whole, or without shaping tables and with even glyphs. */
export const servedFontBytes = (bytes: Uint8Array, { whole }: { whole?: boolean }) => (whole ? bytes : withEvenGlyphs(withoutShapingTables(bytes)));
