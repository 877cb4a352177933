import { useEffect, useRef, useState } from 'react';
import type { DocumentRecord } from '../platform/host';
import type { PDFDocumentProxy } from './pageRender';
import { openDocument, type PdfLoading } from './pdfjs';
import { useGuardedEffect } from './useGuardedEffect';

export interface PreviewLoadHooks {
  /** Console line of a failed load; the last preview then stays. */
  failureLine: string;
  onStart?: () => void;
  onLoaded?: (doc: PDFDocumentProxy) => void;
  /** After a load ends, fails or is overtaken. */
  onEnd?: () => void;
}

/**
 * The active document opened with PDF.js for a tool's preview. It loads again
 * whenever another document becomes active; with none active the last preview
 * stays. An overtaken load is dropped, and a replaced preview is destroyed so
 * its worker copy of the file goes.
 */
export function usePreviewDocument(activeDoc: DocumentRecord | null, hooks: PreviewLoadHooks): PDFDocumentProxy | null {
  const [preview, setPreview] = useState<PDFDocumentProxy | null>(null);
  const latest = useRef(hooks);
  latest.current = hooks;

  useGuardedEffect(
    (isCurrent) => {
      if (!activeDoc) return;
      latest.current.onStart?.();
      let task: PdfLoading | null = null;
      let kept = false;
      (async () => {
        try {
          task = openDocument(activeDoc);
          const opened = await task.promise;
          if (!isCurrent()) return;
          kept = true;
          setPreview(opened);
          latest.current.onLoaded?.(opened);
        } catch (error) {
          if (isCurrent()) console.error(latest.current.failureLine, error);
        } finally {
          if (isCurrent()) latest.current.onEnd?.();
        }
      })();
      return () => {
        if (!kept) void (task as PdfLoading | null)?.destroy();
        latest.current.onEnd?.();
      };
    },
    [activeDoc?.full_path],
  );

  useEffect(() => () => void preview?.loadingTask.destroy(), [preview]);
  return preview;
}
