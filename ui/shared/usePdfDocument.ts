import { useCallback, useEffect, useRef, useState } from 'react';
import type { DocumentRecord } from '../platform/host';
import { markRenewal } from './documentRenewal';
import type { Renewal } from './documentShelf';
import type { PDFDocumentProxy } from './pageRender';
import { openDocument, openPdfFile, type PdfLoading } from './pdfjs';
import { useGuardedEffect } from './useGuardedEffect';

export interface PdfDocumentOptions<T> {
  /** What the console line of a failed open begins with; without it the error alone is logged. */
  failureLine?: string;
  /**
   * How long a shown document stays: by default it goes as soon as another is
   * asked for; "until-replaced" keeps it while the next one opens, and "last"
   * keeps it with no document active as well (previews).
   */
  keep?: 'until-replaced' | 'last';
  /** Opens again for every new record, not only for another path. */
  reopenForRecord?: boolean;
  /** Done before the open starts (how the file stands, say); its answer comes with the document. */
  before?: (path: string) => Promise<T>;
  /** Told of each document opened, as it is shown. */
  onOpened?: (doc: PDFDocumentProxy) => void;
  /**
   * Takes a document no longer shown, in place of destroying it: a run may
   * still be reading it. Such a document is opened for this view alone.
   */
  release?: (doc: PDFDocumentProxy) => void;
}

export interface PdfDocumentState<T> {
  doc: PDFDocumentProxy | null;
  /** The answer of `before` for `doc`. */
  taken: T | undefined;
  loading: boolean;
  /** The error of the last open, until another starts. */
  failure: { error: unknown } | null;
  /**
   * Shows the same unchanged file opened afresh in place of `doc`, when no
   * other view holds it (./documentShelf); null when it is not renewed. The
   * caller retires the old document once nothing of it is in use any more;
   * the view's hold retires it when it goes, if the caller has not. The fresh
   * document is shown once `ready` settles, if given.
   */
  renew: (ready?: () => Promise<unknown>) => Promise<Renewal | null>;
}

interface Shown<T> {
  doc: PDFDocumentProxy | null;
  taken: T | undefined;
  /** This view's hold on `doc`. */
  hold: PdfLoading | null;
}

const NOTHING: Shown<never> = { doc: null, taken: undefined, hold: null };

/**
 * The active document opened with PDF.js, shared with the other views that
 * hold the same unchanged file. An overtaken open is dropped and let go of; a
 * document no longer shown is let go of, so its worker copy of the file goes
 * once no view holds it.
 */
export function usePdfDocument<T = undefined>(record: DocumentRecord | null, options: PdfDocumentOptions<T> = {}): PdfDocumentState<T> {
  const [shown, setShown] = useState<Shown<T>>(NOTHING);
  const [loading, setLoading] = useState(false);
  const [failure, setFailure] = useState<{ error: unknown } | null>(null);
  const latest = useRef(options);
  latest.current = options;
  const current = useRef(shown);
  current.current = shown;
  // Renewals of the shown hold not retired by their caller yet.
  const unretired = useRef(new Set<Renewal>());

  useGuardedEffect(
    (isCurrent) => {
      const { keep } = latest.current;
      setFailure(null);
      if (!record) {
        setLoading(false);
        if (keep !== 'last') setShown(NOTHING);
        return;
      }
      if (!keep) setShown(NOTHING);
      setLoading(true);
      let task: PdfLoading | null = null;
      let kept = false;
      (async () => {
        try {
          const { before } = latest.current;
          const taken = before ? await before(record.full_path) : undefined;
          if (!isCurrent()) return;
          task = latest.current.release ? openPdfFile(record.full_path) : openDocument(record);
          const doc = await task.promise;
          if (!isCurrent()) return;
          kept = true;
          setShown({ doc, taken, hold: task });
          latest.current.onOpened?.(doc);
        } catch (error) {
          if (!isCurrent()) return;
          const line = latest.current.failureLine;
          if (line === undefined) console.error(error);
          else console.error(line, error);
          setFailure({ error });
        } finally {
          if (isCurrent()) setLoading(false);
        }
      })();
      return () => {
        if (!kept) void (task as PdfLoading | null)?.destroy();
      };
    },
    // A record is the same document while its path is the same, unless the caller says otherwise.
    [options.reopenForRecord ? record : record?.full_path],
  );

  // Keyed by the hold: a renewed document is the same hold's.
  const { hold } = shown;
  useEffect(() => {
    const { doc } = current.current;
    if (!doc) return;
    const renewals = unretired.current;
    return () => {
      const release = latest.current.release;
      if (release) release(doc);
      else void hold?.destroy();
      for (const renewal of renewals) void renewal.retire();
      renewals.clear();
    };
  }, [hold]);

  const renew = useCallback(async (ready?: () => Promise<unknown>) => {
    const { doc, hold: held } = current.current;
    if (!doc || !held?.renew || latest.current.release) return null;
    const renewal = await held.renew();
    if (!renewal) return null;
    await ready?.().catch(() => undefined);
    if (current.current.hold !== held || current.current.doc !== doc) {
      void renewal.retire();
      return null;
    }
    markRenewal(renewal.doc, doc);
    const retire = () => {
      unretired.current.delete(tracked);
      return renewal.retire();
    };
    const tracked: Renewal = { doc: renewal.doc, retire };
    unretired.current.add(tracked);
    setShown((now) => (now.hold === held ? { ...now, doc: renewal.doc } : now));
    return tracked;
  }, []);

  return { doc: shown.doc, taken: shown.taken, loading, failure, renew };
}
