import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';
import { busyness, timeFactor } from './scripts/timeFactor.mjs';

// Many tests make and judge files with real tools (qpdf, mutool, poppler): on
// a busy machine their limits stretch, and fewer test files run at once, so
// that each worker starts within the runner's fixed start-up limit.
const cores = availableParallelism();
const limit = Math.round(60_000 * timeFactor());

// Engines and pure helpers run in Node; anything needing a real layout engine
// is covered by the end-to-end tests in WebKitGTK instead.
export default defineConfig({
  test: {
    include: ['ui/**/*.test.ts', 'ui/**/*.test.tsx', 'buildtools/**/*.test.ts', 'scripts/**/*.test.mjs'],
    environment: 'node',
    testTimeout: limit,
    hookTimeout: limit,
    maxWorkers: Math.max(1, Math.min(cores - 1, Math.round(cores / busyness()))),
  },
});
