// Worker entry and its table: the arranged document, each source file read through the page.
import { serveInWorker } from '../../shared/engineCalls';
import { arrangedPdf, type PageCard } from './arrangeTool';

export const arrangeEngines = serveInWorker({
  arrangedPdf: ({ cards }: { cards: readonly PageCard[] }, { read }: { read(path: string): Promise<Uint8Array> }) =>
    arrangedPdf(cards, read),
});

export type ArrangeEngines = typeof arrangeEngines;
