import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';
import { bundledFontFiles } from './buildtools/bundledFontFiles';
import { ocrEngineFiles } from './buildtools/ocrEngineFiles';
import { pdfjsDataFiles } from './buildtools/pdfjsDataFiles';
import { rendererWorkerFile } from './buildtools/rendererWorkerFile';
import { thirdPartyNotices } from './buildtools/thirdPartyNotices';

const uiRoot = fileURLToPath(new URL('./ui', import.meta.url));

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
  // The engine worker is an ES module bundled apart from the page, each table a chunk it loads when named.
  worker: {
    format: 'es',
    plugins: () => [notices.worker],
    rolldownOptions: {
      output: {
        // No chunk may import the worker's own script: WebKit then runs the
        // script a second time, and its second copy answers every call too.
        // The call protocol, which the script and the tables share, goes apart.
        manualChunks(id: string) {
          if (id.includes('/ui/shared/engineCalls.ts')) return 'engineCalls';
          return undefined;
        },
      },
    },
  },
  server: { port: 1420, strictPort: true },
});
