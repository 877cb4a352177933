// Build step: the bundled fonts, copied from the system's font packages to
// where the interface fetches them.
import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';
import { BUNDLED_FONTS } from '../ui/shared/bundledFonts';
import { servedFontBytes } from '../ui/shared/fontTables';

export function bundledFontFiles(): Plugin {
  return {
    name: 'korvel-bundled-fonts',
    apply: 'build',
    generateBundle() {
      // Each names the file it is copied from, for the third-party notices.
      for (const font of BUNDLED_FONTS) {
        const { served, source } = font;
        this.emitFile({ type: 'asset', fileName: served, originalFileName: source, source: servedFontBytes(readFileSync(source), font) });
      }
    },
  };
}
