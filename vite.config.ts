import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

const uiRoot = fileURLToPath(new URL('./ui', import.meta.url));

export default defineConfig({
  root: uiRoot,
  base: './',
  plugins: [react(), tailwindcss()],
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
  server: { port: 1420, strictPort: true },
});
