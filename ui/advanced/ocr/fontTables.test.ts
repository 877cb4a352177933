import fontkit from '@pdf-lib/fontkit';
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { fontTableTags, withoutShapingTables } from './fontTables';
import { LAYER_FONTS } from './layerFonts';

const sum = (bytes: Uint8Array) => {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let total = 0;
  for (let i = 0; i < bytes.length; i += 4) total = (total + view.getUint32(i)) >>> 0;
  return total;
};

describe('withoutShapingTables', () => {
  it.each(LAYER_FONTS.map(({ source }) => [source.split('/').at(-1)!, source]))('keeps outlines and character map of %s', (_, source) => {
    const original = readFileSync(source);
    const stripped = withoutShapingTables(original);
    const tags = fontTableTags(stripped);
    expect(tags).toEqual(expect.arrayContaining(['cmap', 'glyf', 'loca', 'head', 'hmtx']));
    for (const tag of ['GSUB', 'GPOS', 'GDEF', 'kern']) expect(tags).not.toContain(tag);
    // The whole file sums to the font format's magic number once head's adjustment is set.
    expect(stripped.length % 4).toBe(0);
    expect(sum(stripped)).toBe(0xb1b0afba);

    const before = fontkit.create(original);
    const after = fontkit.create(stripped);
    expect(after.numGlyphs).toBe(before.numGlyphs);
    const step = Math.max(1, Math.floor(before.characterSet.length / 40));
    const codes = before.characterSet.filter((_, i) => i % step === 0);
    expect(codes.length).toBeGreaterThanOrEqual(40);
    expect(codes.map((code) => after.glyphForCodePoint(code).id)).toEqual(codes.map((code) => before.glyphForCodePoint(code).id));
    expect(codes.map((code) => after.glyphForCodePoint(code).advanceWidth)).toEqual(codes.map((code) => before.glyphForCodePoint(code).advanceWidth));
  });

  // The layer has no use for shaping: a font copied whole must have none.
  it.each(LAYER_FONTS.filter(({ whole }) => whole).map(({ source }) => [source.split('/').at(-1)!, source]))('%s, copied whole, has no shaping tables', (_, source) => {
    const tags = fontTableTags(readFileSync(source));
    for (const tag of ['GSUB', 'GPOS', 'GDEF', 'kern', 'morx']) expect(tags).not.toContain(tag);
  });

  it('refuses a font that is not TrueType', () => {
    const cff = new Uint8Array(64);
    cff.set([0x4f, 0x54, 0x54, 0x4f]);
    expect(() => withoutShapingTables(cff)).toThrow('Not a TrueType font');
  });
});
