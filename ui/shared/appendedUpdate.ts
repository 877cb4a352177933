// A file changed in a few objects, written as the source with those objects
// appended after it and a cross-reference section that points back at the
// source's: for a reader that must see the change (the rendering library
// drawing a page), where writing the whole document again would take seconds.
// Never for a file the user keeps: what the update replaces stays in the bytes.
import type { PDFContext, PDFObject, PDFRef } from 'pdf-lib';
import { joined } from './compactSave';
import { lastSectionOffset } from './onDemandLoad';

const encoder = new TextEncoder();

/** `source` with the objects at `refs` as `context` now holds them; null when the source's own sections cannot be found. */
export function appendedUpdate(source: Uint8Array, context: PDFContext, refs: readonly PDFRef[]): Uint8Array | null {
  const previous = lastSectionOffset(source);
  if (previous === null) return null;
  const parts: Uint8Array[] = [source, encoder.encode('\n')];
  let size = source.length + 1;
  const put = (bytes: Uint8Array) => {
    parts.push(bytes);
    size += bytes.length;
  };
  const rows: string[] = [];
  for (const ref of [...new Set(refs)].sort((a, b) => a.objectNumber - b.objectNumber)) {
    const object: PDFObject | undefined = context.lookup(ref);
    if (!object) continue;
    rows.push(`${ref.objectNumber} 1\n${String(size).padStart(10, '0')} ${String(ref.generationNumber).padStart(5, '0')} n \n`);
    put(encoder.encode(`${ref.objectNumber} ${ref.generationNumber} obj\n`));
    const bytes = new Uint8Array(object.sizeInBytes());
    object.copyBytesInto(bytes, 0);
    put(bytes);
    put(encoder.encode('\nendobj\n'));
  }
  const { Root, Info, ID } = context.trailerInfo;
  const entries = [`/Size ${context.largestObjectNumber + 1}`, `/Root ${Root}`, `/Prev ${previous}`, ...(Info ? [`/Info ${Info}`] : []), ...(ID ? [`/ID ${ID}`] : [])];
  const xref = size;
  put(encoder.encode(`xref\n${rows.join('')}trailer\n<< ${entries.join(' ')} >>\nstartxref\n${xref}\n%%EOF\n`));
  return joined(parts, size);
}
