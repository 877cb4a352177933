// Build step: PDF.js's font data for fonts a file does not embed, copied from
// the installed package to where pages drawn in a worker look for it.
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';
import { STANDARD_FONTS_PATH } from './pdfjsInWorker';

export function standardFontFiles(): Plugin {
  return {
    name: 'korvel-pdfjs-standard-fonts',
    apply: 'build',
    generateBundle() {
      const folder = join(dirname(createRequire(import.meta.url).resolve('pdfjs-dist/package.json')), 'standard_fonts');
      for (const name of readdirSync(folder)) {
        // Served without the leading "/": emitted file names are relative to the output folder.
        this.emitFile({ type: 'asset', fileName: `${STANDARD_FONTS_PATH.slice(1)}${name}`, source: readFileSync(join(folder, name)) });
      }
    },
  };
}
