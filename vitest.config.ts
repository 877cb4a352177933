import { defineConfig } from 'vitest/config';

// Engines and pure helpers run in Node; anything needing a real layout engine
// is covered by the end-to-end tests in WebKitGTK instead.
export default defineConfig({
  test: {
    include: ['ui/**/*.test.ts', 'ui/**/*.test.tsx', 'buildtools/**/*.test.ts', 'scripts/**/*.test.mjs'],
    environment: 'node',
    testTimeout: 60_000,
    // Set-up hooks make fixtures with real tools: slow on a loaded machine.
    hookTimeout: 60_000,
  },
});
