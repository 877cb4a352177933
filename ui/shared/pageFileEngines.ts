// The engine worker's table of page images, drawn and encoded off the page's
// main thread, for "Rendering" and the export.
import { pageFiles, type PageDrawing } from './pageFiles';
import { workerDrawing } from './workerPages';

export const pageFileEnginesWith = <C>(drawing: PageDrawing<C>) => ({ pageFiles: pageFiles(drawing) });

export const pageFileEngines = pageFileEnginesWith(workerDrawing);

export type PageFileEngines = typeof pageFileEngines;
