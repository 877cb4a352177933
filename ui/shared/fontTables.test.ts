import fontkit from '@pdf-lib/fontkit';
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { fontTableTags, servedFontBytes, withEvenGlyphs, withoutShapingTables } from './fontTables';
import { BUNDLED_FONTS } from './bundledFonts';

const sum = (bytes: Uint8Array) => {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  let total = 0;
  for (let i = 0; i < bytes.length; i += 4) total = (total + view.getUint32(i)) >>> 0;
  return total;
};

describe('withoutShapingTables', () => {
  it.each(BUNDLED_FONTS.map(({ source }) => [source.split('/').at(-1)!, source]))('keeps outlines and character map of %s', (_, source) => {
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

  // The fonts draw glyphs unshaped: a font copied whole must have no shaping tables.
  it.each(BUNDLED_FONTS.filter(({ whole }) => whole).map(({ source }) => [source.split('/').at(-1)!, source]))('%s, copied whole, has no shaping tables', (_, source) => {
    const tags = fontTableTags(readFileSync(source));
    for (const tag of ['GSUB', 'GPOS', 'GDEF', 'kern', 'morx']) expect(tags).not.toContain(tag);
  });

  it('refuses a font that is not TrueType', () => {
    expect(() => withEvenGlyphs(new Uint8Array(64))).toThrow('Not a TrueType font');
    const cff = new Uint8Array(64);
    cff.set([0x4f, 0x54, 0x54, 0x4f]);
    expect(() => withoutShapingTables(cff)).toThrow('Not a TrueType font');
  });
});

/** How many glyphs of a font have data of odd length (the library's typings leave its tables out). */
function oddGlyphs(font: ReturnType<typeof fontkit.create>) {
  const { offsets } = (font as unknown as { loca: { offsets: number[] } }).loca;
  return offsets.slice(1).filter((end, i) => (end - offsets[i]) % 2 === 1).length;
}

describe('withEvenGlyphs', () => {
  it('pads the glyphs of Droid Sans Fallback to even lengths, outlines and metrics kept', () => {
    const stripped = withoutShapingTables(readFileSync('/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf'));
    const before = fontkit.create(stripped);
    expect(oddGlyphs(before)).toBeGreaterThan(1000);
    const padded = withEvenGlyphs(stripped);
    expect(sum(padded)).toBe(0xb1b0afba);
    const after = fontkit.create(padded);
    expect(oddGlyphs(after)).toBe(0);
    expect(after.numGlyphs).toBe(before.numGlyphs);
    const codes = [...'草稿中文字體あア、。'].map((c) => c.codePointAt(0)!);
    const look = (font: typeof before) => codes.map((code) => [font.glyphForCodePoint(code).id, font.glyphForCodePoint(code).advanceWidth, font.glyphForCodePoint(code).path.toSVG()]);
    expect(look(after)).toEqual(look(before));
  });

  // Every font as it is served, so that its subsets keep their glyphs in place.
  it.each(BUNDLED_FONTS.map((font) => [font.source.split('/').at(-1)!, font] as const))('%s is served with no glyph of odd length', (_, font) => {
    const original = new Uint8Array(readFileSync(font.source));
    const served = servedFontBytes(original, font);
    expect(oddGlyphs(fontkit.create(served))).toBe(0);
    // A font that needs no padding comes back as it was.
    if (oddGlyphs(fontkit.create(original)) === 0) expect(withEvenGlyphs(served)).toBe(served);
  });
});
