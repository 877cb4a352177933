// pdf-lib writes every object its context holds, reached or not: a page whose
// content was replaced still carries the old content into the file unless the
// objects nothing reaches are dropped first. Of a source loaded on demand, the
// packed objects the job never read are followed through their text alone,
// and so are objects a copy carried over as written.
import { PDFArray, PDFDict, PDFRef, PDFStream, type PDFContext, type PDFObject } from 'pdf-lib';
import { scanObjectText } from './objectText';
import { unreadObjects } from './unreadObjects';
import { writtenText } from './writtenObjects';

/** Drops every object the trailer no longer reaches, so what left the pages leaves the file. */
export function dropUnreachable(context: PDFContext): void {
  const unread = unreadObjects(context);
  const reached = new Set<PDFRef>();
  const pending: Array<PDFObject | undefined> = [context.trailerInfo.Root, context.trailerInfo.Info, context.trailerInfo.Encrypt];
  const follow = { ref: (objectNumber: number, generation: number) => void pending.push(PDFRef.of(objectNumber, generation)) };
  while (pending.length > 0) {
    const item = pending.pop();
    if (item instanceof PDFRef) {
      if (reached.has(item)) continue;
      reached.add(item);
      if (unread?.packedUnread(item)) scanObjectText(unread.packedText(item), follow);
      else pending.push(context.lookup(item));
      continue;
    }
    const text = writtenText(item);
    if (text) scanObjectText(text, follow);
    else if (item instanceof PDFDict) pending.push(...item.values());
    else if (item instanceof PDFArray) pending.push(...item.asArray());
    else if (item instanceof PDFStream) pending.push(item.dict);
  }
  if (!unread) {
    for (const [ref] of context.enumerateIndirectObjects()) if (!reached.has(ref)) context.delete(ref);
    return;
  }
  for (const [ref] of [...unread.readSoFar()]) if (!reached.has(ref)) context.delete(ref);
  // What nothing reaches and was never read goes unread.
  for (const ref of unread.unread()) if (!reached.has(ref)) context.delete(ref);
}
