// The opened document and page selection of a page-grid tool ("Split",
// "Extract Pages"): loaded whenever the active document changes, selection
// cleared on every successful open.
import { useEffect, useState } from 'react';
import type { DocumentRecord } from '../platform/host';
import type { PDFDocumentProxy } from './pageRender';
import { allPages, togglePage } from './pageSelection';
import { openDocument } from './pdfjs';
import { useGuardedEffect } from './useGuardedEffect';

export interface PagePickerTexts {
  /** Console line before the load's error. */
  failureLog: string;
  /** Shown in place of the grid after a failed load. */
  failureText: string;
}

export interface PagePicker {
  pdfDoc: PDFDocumentProxy | null;
  pageCount: number;
  loading: boolean;
  loadError: string;
  selection: number[];
  toggle: (page: number) => void;
  selectAll: () => void;
  clearSelection: () => void;
}

export function usePagePicker(activeDoc: DocumentRecord | null, texts: PagePickerTexts): PagePicker {
  const [pdfDoc, setPdfDoc] = useState<PDFDocumentProxy | null>(null);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState('');
  const [selection, setSelection] = useState<number[]>([]);

  useGuardedEffect(
    (isCurrent) => {
      if (!activeDoc) {
        setPdfDoc(null);
        setSelection([]);
        setLoading(false);
        return;
      }
      setLoading(true);
      setLoadError('');
      (async () => {
        const opened = await openDocument(activeDoc).promise;
        if (!isCurrent()) return void opened.loadingTask.destroy();
        setPdfDoc(opened);
        setSelection([]);
      })()
        .catch((error) => {
          if (!isCurrent()) return;
          console.error(texts.failureLog, error);
          setLoadError(texts.failureText);
        })
        .finally(() => isCurrent() && setLoading(false));
    },
    [activeDoc],
  );

  // A replaced document is done with; PDF.js keeps its worker state until destroyed.
  useEffect(() => () => void pdfDoc?.loadingTask.destroy(), [pdfDoc]);

  const pageCount = pdfDoc?.numPages ?? 0;
  return {
    pdfDoc,
    pageCount,
    loading,
    loadError,
    selection,
    toggle: (page) => setSelection((current) => togglePage(current, page)),
    selectAll: () => setSelection(allPages(pageCount)),
    clearSelection: () => setSelection([]),
  };
}
