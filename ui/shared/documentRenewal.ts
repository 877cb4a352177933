// Which documents are fresh opens of another, shown in its place
// (./usePdfDocument): what a view built from the old one (page sizes, drawn
// pages, the armed tool) still holds for the fresh one.
import { useEffect, useRef } from 'react';
import type { PDFDocumentProxy } from './pageRender';

// The documents of one file opened afresh, each in the last one's place, share a token: the old
// ones are destroyed, and nothing here keeps them.
const lines = new WeakMap<PDFDocumentProxy, object>();

export function markRenewal(fresh: PDFDocumentProxy, old: PDFDocumentProxy): void {
  let line = lines.get(old);
  if (!line) lines.set(old, (line = {}));
  lines.set(fresh, line);
}

/** Whether `doc` and `before` are the same file, one opened afresh in the other's place. */
export const renews = (doc: PDFDocumentProxy | null, before: PDFDocumentProxy | null) =>
  doc !== null && before !== null && doc !== before && lines.has(doc) && lines.get(doc) === lines.get(before);

/**
 * Runs `effect` when another document than the last is shown (and on the
 * first), not when the same one is shown opened afresh.
 */
export function useOnAnotherDocument(doc: PDFDocumentProxy | null, effect: () => void): void {
  const shown = useRef<PDFDocumentProxy | null>(null);
  const latest = useRef(effect);
  latest.current = effect;
  useEffect(() => {
    const renewal = renews(doc, shown.current);
    shown.current = doc;
    if (!renewal) latest.current();
  }, [doc]);
}
