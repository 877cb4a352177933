// The library keeps, for the document's life, what every page it has read
// needed, most of it in the document's worker: a walk through a thousand
// pages of vector figures left hundreds of MB held after the view had moved
// on. So once the view has drawn many pages and none is being drawn, the file
// is opened afresh and shown in the old document's place: the pages on screen
// take their fonts and text from the fresh one without being drawn again, and
// the old one is then destroyed, its worker with it. Only a document with a
// worker of its own is renewed: a worker gives its heap back when it ends.
import { useEffect, useRef, useState } from 'react';
import { renews } from '../shared/documentRenewal';
import type { Renewal } from '../shared/documentShelf';
import type { PDFDocumentProxy } from '../shared/pageRender';
import { hasOwnWorker } from '../shared/pdfjs';
import { drawActivity, whenNoPageDraws } from './pageQueue';

/**
 * Pages drawn after which the document is renewed at the next moment no page is drawn. A fresh
 * worker runs the library's code colder for a while (far jumps took about 30 % longer when it
 * was renewed every 100 pages), while the pgf manual's worker holds about a third of a MB more
 * for each page it has read.
 */
export const RENEW_AFTER_DRAWS = 200;
/** Pages drawn after which the document is renewed once the view has rested as long. */
export const RENEW_AT_REST_DRAWS = 10;
export const REST_MS = 3000;
const LOOK_EVERY_MS = 500;

/** Renews the shown document when it is time; the answer counts the documents renewed and destroyed. */
export function useRenewalAtRest(
  pdfDoc: PDFDocumentProxy | null,
  renew: (ready: () => Promise<unknown>) => Promise<Renewal | null>,
  paused: boolean,
): number {
  // A renewal shown, whose old document goes once the pages on screen have taken over.
  const pending = useRef<{ old: PDFDocumentProxy; renewal: Renewal } | null>(null);
  const [retired, setRetired] = useState(0);

  useEffect(() => {
    // A document sharing its worker would leave what it holds there.
    if (!pdfDoc || paused || !hasOwnWorker(pdfDoc)) return;
    let renewing = false;
    // Draws counted from here on: a renewal refused (another view holds the document) waits for as many again.
    let from = 0;
    const timer = setInterval(() => {
      const taken = pending.current;
      if (taken) {
        // Shown, and the pages on screen have taken over (they start as it is shown): the old one goes.
        if (renews(pdfDoc, taken.old) && !drawActivity(pdfDoc).busy) {
          void taken.renewal.retire();
          setRetired((count) => count + 1);
        }
        // Never shown (another document came first): the view's hold retires it.
        if (pdfDoc !== taken.old && !drawActivity(pdfDoc).busy) pending.current = null;
        return;
      }
      if (renewing) return;
      const { draws, busy, quietMs } = drawActivity(pdfDoc);
      const drawn = draws - from;
      if (busy || (drawn < RENEW_AFTER_DRAWS && (drawn < RENEW_AT_REST_DRAWS || quietMs < REST_MS))) return;
      renewing = true;
      // Shown between draws: a page being drawn from the old document would be drawn again.
      void renew(() => whenNoPageDraws(pdfDoc))
        .then((renewal) => {
          if (renewal) pending.current = { old: pdfDoc, renewal };
          else from = draws;
        })
        .catch(() => (from = draws))
        .finally(() => (renewing = false));
    }, LOOK_EVERY_MS);
    return () => clearInterval(timer);
  }, [pdfDoc, renew, paused]);
  return retired;
}
