// pdf-lib writes every object its context holds, reached or not: a page whose
// content was replaced still carries the old content into the file unless the
// objects nothing reaches are dropped first.
import { PDFArray, PDFDict, PDFRef, PDFStream, type PDFContext, type PDFObject } from 'pdf-lib';

/** Drops every object the trailer no longer reaches, so what left the pages leaves the file. */
export function dropUnreachable(context: PDFContext): void {
  const reached = new Set<PDFRef>();
  const pending: Array<PDFObject | undefined> = [context.trailerInfo.Root, context.trailerInfo.Info, context.trailerInfo.Encrypt];
  while (pending.length > 0) {
    const item = pending.pop();
    if (item instanceof PDFRef) {
      if (reached.has(item)) continue;
      reached.add(item);
      pending.push(context.lookup(item));
    } else if (item instanceof PDFDict) pending.push(...item.values());
    else if (item instanceof PDFArray) pending.push(...item.asArray());
    else if (item instanceof PDFStream) pending.push(item.dict);
  }
  for (const [ref] of context.enumerateIndirectObjects()) if (!reached.has(ref)) context.delete(ref);
}
