// Build step: PDF.js's data files, copied from the installed package to where
// the library is told to look for them: font data for fonts a file does not
// embed, the character maps of CJK text in such fonts, and the WebAssembly
// picture and colour decoders (with the JavaScript builds the library falls
// back to where WebAssembly cannot start).
import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';
import { CMAPS_PATH, STANDARD_FONTS_PATH, WASM_PATH } from '../ui/shared/pdfjsDataPaths';

const FOLDERS = [
  { folder: 'standard_fonts', served: STANDARD_FONTS_PATH },
  { folder: 'wasm', served: WASM_PATH },
  { folder: 'cmaps', served: CMAPS_PATH },
];

// The scripting sandbox's engine sits among the decoders; nothing of ours runs a document's scripts.
const isScriptEngine = (name: string) => name.startsWith('quickjs');

export function pdfjsDataFiles(): Plugin {
  return {
    name: 'korvel-pdfjs-data-files',
    apply: 'build',
    generateBundle() {
      const root = dirname(createRequire(import.meta.url).resolve('pdfjs-dist/package.json'));
      for (const { folder, served } of FOLDERS) {
        for (const name of readdirSync(join(root, folder))) {
          if (isScriptEngine(name)) continue;
          // Served without the leading "/": emitted file names are relative to the output folder.
          const original = join(root, folder, name);
          this.emitFile({ type: 'asset', fileName: `${served.slice(1)}${name}`, originalFileName: original, source: readFileSync(original) });
        }
      }
    },
  };
}
