// Page images for files, drawn in a worker of their own so a long run never
// holds the page's main thread.
import { engineWorker } from './engineWorker';
import type { PageFileEngines } from './pageFileEngines';

export const pageFilesWorker = engineWorker<PageFileEngines>('pageFiles');
