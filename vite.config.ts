import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import { rendererWorkerFile } from './ui/advanced/compress/rendererWorkerFile';
import { ENGINE_FILES } from './ui/advanced/ocr/engineFiles';
import { bundledFontFiles } from './ui/shared/bundledFontFiles';
import { pdfjsDataFiles } from './ui/shared/pdfjsDataFiles';
import { thirdPartyNotices } from './ui/shared/thirdPartyNotices';

const uiRoot = fileURLToPath(new URL('./ui', import.meta.url));
const resolvePackageFile = createRequire(import.meta.url).resolve;

/** The OCR engine's worker, core and bundled language data, copied from their installed packages. */
function ocrEngineFiles(): Plugin {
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

// Sees the page's build and its workers' builds: the notices cover what both bundle.
const notices = thirdPartyNotices();

export default defineConfig({
  root: uiRoot,
  base: './',
  plugins: [react(), tailwindcss(), ocrEngineFiles(), bundledFontFiles(), rendererWorkerFile(), pdfjsDataFiles(), notices.page],
  build: {
    outDir: fileURLToPath(new URL('./dist', import.meta.url)),
    emptyOutDir: true,
    // WebKitGTK 2.50 runs modern JavaScript; no legacy transforms needed.
    target: 'es2022',
    chunkSizeWarningLimit: 8000,
    rolldownOptions: {
      output: {
        // The host's call function is its own small module, preloaded by the page.
        manualChunks(id: string) {
          if (id.includes('/ui/platform/core.ts')) return 'core';
          return undefined;
        },
      },
    },
  },
  // Engine workers are modules that share the engines' chunks with the page.
  worker: { format: 'es', plugins: () => [notices.worker] },
  server: { port: 1420, strictPort: true },
});
