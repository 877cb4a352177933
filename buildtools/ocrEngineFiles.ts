// Build step: the OCR engine's worker, core and bundled language data, copied
// from their installed packages, the program's own worker script around them,
// and the text layer's fonts from the system's font packages.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Plugin } from 'vite';
import { fileURLToPath } from 'node:url';
import { ENGINE_FILES, ENGINE_FOLDER, ENGINE_WORKER_FILE, ENGINE_WORKER_SOURCE } from '../ui/advanced/ocr/engineFiles';
import { withoutShapingTables } from '../ui/advanced/ocr/fontTables';
import { LAYER_FONTS } from '../ui/advanced/ocr/layerFonts';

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
      const ownWorker = fileURLToPath(new URL(`../${ENGINE_WORKER_SOURCE}`, import.meta.url));
      this.emitFile({ type: 'asset', fileName: `${ENGINE_FOLDER}/${ENGINE_WORKER_FILE}`, source: readFileSync(ownWorker) });
      for (const { served, source, whole } of LAYER_FONTS) {
        const bytes = readFileSync(source);
        this.emitFile({ type: 'asset', fileName: served, originalFileName: source, source: whole ? bytes : withoutShapingTables(bytes) });
      }
    },
  };
}
