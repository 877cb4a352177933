// Worker entry and its table: the arranged document, each source file read through the page.
import { serveInWorker } from '../../shared/engineCalls';
import { arrangedPdf, type ArrangeEngines } from './arrangeTool';

export const arrangeEngines = serveInWorker({
  arrangedPdf: ({ cards }, { read }) => arrangedPdf(cards, read),
} satisfies ArrangeEngines);
