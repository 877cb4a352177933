// PDF.js 4.10, the compression engine's page renderer, kept apart from the
// interface's own PDF.js: the one file that loads it, and the face of it the
// engine uses, which the Node legacy build under test fits as well.
import { inWorkerOptions } from '../../shared/pdfjsInWorker';

export interface RenderViewport {
  width: number;
  height: number;
}
export interface RendererPage {
  /** The shown part of the page in its own units: crop box within media box, [x0, y0, x1, y1]. */
  view: number[];
  getViewport(params: { scale: number; rotation?: number }): RenderViewport;
  render(params: { canvasContext: unknown; viewport: RenderViewport; annotationMode?: number }): { promise: Promise<unknown> };
}
export interface RendererDocument {
  getPage(pageNumber: number): Promise<RendererPage>;
  destroy(): Promise<unknown>;
}
export interface RendererModule {
  version: string;
  GlobalWorkerOptions: { workerSrc: string };
  getDocument(params: { data: Uint8Array }): { promise: Promise<RendererDocument>; destroy?(): Promise<unknown> };
}

/**
 * Where the library would start its parser's worker from. Never fetched: each
 * environment loads the parser on the engine's own thread first, and the
 * library then answers itself; it is set so that no other address is tried.
 * The build serves 4.10's worker file at this fixed path only because the
 * interface's asset table names it.
 */
export const LOCAL_WORKER_PATH = '/pdf.js/pdf.worker.min.mjs';

/** The renderer inside a Web Worker, its parser on the worker's thread. */
export async function loadRendererInWorker(): Promise<RendererModule> {
  const [pdfjs, options] = await Promise.all([import('pdfjs-dist-v4'), inWorkerOptions(() => import('pdfjs-dist-v4/build/pdf.worker.mjs'))]);
  const renderer = pdfjs as RendererModule;
  return {
    version: renderer.version,
    GlobalWorkerOptions: renderer.GlobalWorkerOptions,
    getDocument: (params) => renderer.getDocument({ ...params, ...options }),
  };
}
