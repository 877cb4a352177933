// Build step: the OCR engine's worker, core and bundled language data, copied
// (the data unpacked) from their installed packages, and the program's own
// worker script around them.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Plugin } from 'vite';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';
import { ENGINE_FILES, ENGINE_FOLDER, ENGINE_WORKER_FILE, ENGINE_WORKER_SOURCE } from '../ui/advanced/ocr/engineFiles';

const resolvePackageFile = createRequire(import.meta.url).resolve;

export function ocrEngineFiles(): Plugin {
  return {
    name: 'korvel-ocr-engine-files',
    apply: 'build',
    generateBundle() {
      // Each names the file it is copied from, for the third-party notices.
      for (const { served, source, unpack } of ENGINE_FILES) {
        const original = resolvePackageFile(source);
        const bytes = readFileSync(original);
        this.emitFile({ type: 'asset', fileName: served, originalFileName: original, source: unpack ? gunzipSync(bytes) : bytes });
      }
      const ownWorker = fileURLToPath(new URL(`../${ENGINE_WORKER_SOURCE}`, import.meta.url));
      this.emitFile({ type: 'asset', fileName: `${ENGINE_FOLDER}/${ENGINE_WORKER_FILE}`, source: readFileSync(ownWorker) });
    },
  };
}
