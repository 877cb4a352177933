// The invisible layer needs each character's glyph and nothing else. Shaping
// tables make the font library reorder and merge glyphs (Indic scripts), which
// scrambles the extracted text and trips its Indic shaper, so the build keeps
// only the tables that outlines, metrics and the character map live in.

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

/** `font` (a TrueType file) without its shaping and positioning tables. */
export function withoutShapingTables(font: Uint8Array): Uint8Array {
  const view = new DataView(font.buffer, font.byteOffset, font.byteLength);
  if (view.getUint32(0) !== TRUETYPE_OUTLINES) throw new Error('Not a TrueType font');
  const tables = fontTableTags(font)
    .map((tag, i) => {
      const record = 12 + 16 * i;
      const offset = view.getUint32(record + 8);
      const length = view.getUint32(record + 12);
      if (offset + length > font.length) throw new Error(`Font table ${tag} lies outside the file`);
      // A copy with its own buffer (a Node Buffer's slice would share the file's).
      return { tag, data: new Uint8Array(font.subarray(offset, offset + length)) };
    })
    .filter(({ tag }) => KEPT_TABLES.has(tag));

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
