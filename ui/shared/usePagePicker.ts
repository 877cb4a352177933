// The opened document and page selection of a page-grid tool ("Split",
// "Extract Pages"): loaded whenever the active document changes, selection
// cleared on every successful open.
import { useEffect, useState } from 'react';
import type { DocumentRecord } from '../platform/host';
import type { PDFDocumentProxy } from './pageRender';
import { allPages, togglePage } from './pageSelection';
import { openDocument } from './pdfjs';
import { hostFileVersion, type FileVersion } from './sourceVersion';
import { useGuardedEffect } from './useGuardedEffect';

export interface PagePickerTexts {
  /** Console line before the load's error. */
  failureLog: string;
  /** Shown in place of the grid after a failed load. */
  failureText: string;
}

/** The file whose pages the grid shows, as it stood when it was opened. */
export interface ShownFile {
  path: string;
  version: FileVersion;
}

export interface PagePicker {
  pdfDoc: PDFDocumentProxy | null;
  shown: ShownFile | null;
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
  const [shown, setShown] = useState<ShownFile | null>(null);
  const [loading, setLoading] = useState(false);
  const [loadError, setLoadError] = useState('');
  const [selection, setSelection] = useState<number[]>([]);

  useGuardedEffect(
    (isCurrent) => {
      if (!activeDoc) {
        setPdfDoc(null);
        setShown(null);
        setSelection([]);
        setLoading(false);
        return;
      }
      setLoading(true);
      setLoadError('');
      (async () => {
        const path = activeDoc.full_path;
        // Taken before the open: a file replaced in between shows as changed, never the other way.
        const version = await hostFileVersion(path);
        const opened = await openDocument(activeDoc).promise;
        if (!isCurrent()) return void opened.loadingTask.destroy();
        setPdfDoc(opened);
        setShown({ path, version });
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
    shown,
    pageCount,
    loading,
    loadError,
    selection,
    toggle: (page) => setSelection((current) => togglePage(current, page)),
    selectAll: () => setSelection(allPages(pageCount)),
    clearSelection: () => setSelection([]),
  };
}
