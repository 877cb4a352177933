// Build step: the OCR engine's worker, core and bundled language data, copied
// from their installed packages.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Plugin } from 'vite';
import { ENGINE_FILES } from '../ui/advanced/ocr/engineFiles';

const resolvePackageFile = createRequire(import.meta.url).resolve;

export function ocrEngineFiles(): Plugin {
  return {
    name: 'korvel-ocr-engine-files',
    apply: 'build',
    generateBundle() {
      // Each names the file it is copied from, for the third-party notices.
      for (const { served, source } of ENGINE_FILES) {
        const original = resolvePackageFile(source);
        this.emitFile({ type: 'asset', fileName: served, originalFileName: original, source: readFileSync(original) });
      }
    },
  };
}
