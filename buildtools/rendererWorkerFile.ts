// Build step: the compression engine's PDF.js 4.10 worker, copied from the
// installed package to the fixed path the engine names.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import type { Plugin } from 'vite';

const WORKER_SOURCE = 'pdfjs-dist-v4/build/pdf.worker.min.mjs';
// Served without the leading "/": emitted file names are relative to the output folder.
const WORKER_SERVED = 'pdf.js/pdf.worker.min.mjs';

export function rendererWorkerFile(): Plugin {
  return {
    name: 'korvel-compress-renderer-worker',
    apply: 'build',
    generateBundle() {
      const original = createRequire(import.meta.url).resolve(WORKER_SOURCE);
      this.emitFile({ type: 'asset', fileName: WORKER_SERVED, originalFileName: original, source: readFileSync(original) });
    },
  };
}
