// The opened document and page selection of a page-grid tool ("Split",
// "Extract Pages"): loaded whenever the active document changes, selection
// cleared on every successful open.
import { useEffect, useState } from 'react';
import type { DocumentRecord } from '../platform/host';
import type { PDFDocumentProxy } from './pageRender';
import { allPages, togglePage } from './pageSelection';
import { hostFileVersion, type FileVersion } from './sourceVersion';
import { usePdfDocument } from './usePdfDocument';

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
  const [selection, setSelection] = useState<number[]>([]);
  const opened = usePdfDocument<ShownFile>(activeDoc, {
    failureLine: texts.failureLog,
    keep: 'until-replaced',
    reopenForRecord: true,
    // Taken before the open: a file replaced in between shows as changed, never the other way.
    before: async (path) => ({ path, version: await hostFileVersion(path) }),
    onOpened: () => setSelection([]),
  });
  useEffect(() => {
    if (!activeDoc) setSelection([]);
  }, [activeDoc]);

  const pdfDoc = opened.doc;
  const pageCount = pdfDoc?.numPages ?? 0;
  return {
    pdfDoc,
    shown: opened.taken ?? null,
    pageCount,
    loading: opened.loading,
    loadError: opened.failure ? texts.failureText : '',
    selection,
    toggle: (page) => setSelection((current) => togglePage(current, page)),
    selectAll: () => setSelection(allPages(pageCount)),
    clearSelection: () => setSelection([]),
  };
}
