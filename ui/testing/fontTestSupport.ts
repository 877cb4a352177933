// The bundled fonts for tests in Node: read from the installed files as the build copies them.
import { readFileSync } from 'node:fs';
import { BUNDLED_FONTS } from '../shared/bundledFonts';
import { FontFiles } from '../shared/documentFonts';
import { servedFontBytes } from '../shared/fontTables';

export function installedFontFiles(): FontFiles {
  const fonts = new Map(BUNDLED_FONTS.map((font) => [font.served, font]));
  return new FontFiles([...fonts.keys()], async (served) => {
    const font = fonts.get(served)!;
    return servedFontBytes(new Uint8Array(readFileSync(font.source)), font);
  });
}
