// The engine worker's table for Arrange: the arranged document, each source file read through the page.
import { arrangedPdf, type ArrangeEngines } from './arrangeTool';

export const arrangeEngines = {
  arrangedPdf: ({ cards }, { read }) => arrangedPdf(cards, read),
} satisfies ArrangeEngines;
