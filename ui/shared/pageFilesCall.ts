// Page images for files, drawn in a worker of their own so a long run never
// holds the page's main thread.
import { inWorker } from './engineCalls';
import type { PageFileEngines } from './pageFilesWorker';

export const pageFilesWorker = inWorker<PageFileEngines>(() => new Worker(new URL('./pageFilesWorker.ts', import.meta.url), { type: 'module' }));
