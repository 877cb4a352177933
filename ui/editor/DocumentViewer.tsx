// The centre view of "Edit PDF" and "Search": the active document read from
// disk, its pages in one scrolling column (page editors near the visible area,
// boxes of the pages' sizes elsewhere), a zoom control, and the window-wide
// keys for undo, redo and zoom.
import { Loader2, Minus, Plus } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from 'react';
import { useOnAnotherDocument } from '../shared/documentRenewal';
import type { DocumentRecord } from '../shared/documents';
import { useBusEvent } from '../shared/useBusEvent';
import { usePdfDocument } from '../shared/usePdfDocument';
import { getDocumentEdits, pageDataOf, type ShapeType } from './model/editStore';
import { PageEditor } from './PageEditor';
import { usePageNumbers } from './usePageNumbers';
import type { SearchConfig } from './model/pageGeometry';
import { usePageWindow } from './usePageWindow';
import { useRenewalAtRest } from './useRenewalAtRest';
import {
  MAX_ZOOM,
  MIN_ZOOM,
  stepZoom,
  viewerKeyAction,
  viewerTakesKey,
  WHEEL_STEP,
  ZOOM_STEP,
  zoomLabel,
} from './viewerMath';

declare module '../shared/events' {
  interface BusEvents {
    'update-search-query': SearchConfig;
    /** A page number, from 1. */
    'scroll-to-page': number;
  }
}

export const LOAD_ERROR = 'Failed to load PDF. It might be corrupted or require a password.';
const NO_SEARCH: SearchConfig = { query: '', matchCase: false, wholeWord: false };

export interface DocumentViewerProps {
  file: DocumentRecord;
  triggerAddText?: number;
}

export function DocumentViewer({ file, triggerAddText = 0 }: DocumentViewerProps) {
  const { doc: pdfDoc, loading, failure, renew } = usePdfDocument(file, { failureLine: 'Failed to load PDF:' });
  const pageCount = pdfDoc?.numPages ?? 0;
  const error = failure ? LOAD_ERROR : null;
  const [zoom, setZoom] = useState(1);
  const [searchConfig, setSearchConfig] = useState<SearchConfig>(NO_SEARCH);

  // One handle for the viewer's life, rebound when another document is shown.
  const [edits] = useState(() => getDocumentEdits(file.full_path));
  useLayoutEffect(() => edits.bind(file.full_path), [edits, file.full_path]);
  const { docState } = useSyncExternalStore(edits.subscribe, () => edits.entry);

  const pageList = useRef<HTMLDivElement>(null);
  const pageWindow = usePageWindow(pdfDoc, zoom, pageList);
  const { currentPage } = pageWindow;

  const numbering = usePageNumbers(pdfDoc, edits.updatePages);
  // Numbering reads every page of the document it started on.
  const renewals = useRenewalAtRest(pdfDoc, renew, numbering !== null);
  // Pages mounted later start with the shape the palette armed.
  const [armedShape, setArmedShape] = useState<ShapeType | null>(null);
  useBusEvent('set-drawing-shape', ({ type }) => setArmedShape(type));
  useBusEvent('reset-drawing-shape', () => setArmedShape(null));
  // Removed page editors take the armed shape with them; the same file opened afresh keeps them.
  useOnAnotherDocument(pdfDoc, () => setArmedShape(null));

  useBusEvent('update-search-query', (config) => setSearchConfig(config));
  useBusEvent('scroll-to-page', pageWindow.scrollToPage);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = viewerKeyAction(event.key, event.ctrlKey || event.metaKey, event.shiftKey);
      if (!action || !viewerTakesKey(action, event.target)) return;
      event.preventDefault();
      if (action === 'undo') edits.undo();
      else if (action === 'redo') edits.redo();
      else setZoom((z) => stepZoom(z, action === 'zoom-in' ? ZOOM_STEP : -ZOOM_STEP));
    };
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return;
      // Neither scrolls the column nor zooms the web view itself.
      event.preventDefault();
      setZoom((z) => stepZoom(z, event.deltaY < 0 ? WHEEL_STEP : -WHEEL_STEP));
    };
    // Ahead of every field: undo and redo work wherever the focus is, an open edit field included.
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('wheel', onWheel);
    };
  }, [edits]);

  if (loading) {
    return (
      <div className="flex h-full w-full flex-col items-center justify-center gap-3" data-testid="viewer-loading">
        <Loader2 className="h-12 w-12 animate-spin text-brand" />
        <p className="text-sm text-gray-500">Loading Document...</p>
      </div>
    );
  }
  if (error) {
    return (
      <div className="flex h-full w-full flex-col items-center justify-center gap-2 text-red-600" data-testid="viewer-error">
        <h2 className="text-2xl font-bold">Error</h2>
        <p className="text-sm">{error}</p>
      </div>
    );
  }
  if (!pdfDoc) return null;

  const { offsets, first, end, inView, ahead } = pageWindow;
  const pages = Array.from({ length: end - first }, (_, i) => first + i);
  return (
    <div
      className="relative h-full w-full"
      data-testid="document-viewer"
      // Where the document stands in its undo history, for whoever drives the program.
      data-history={`${edits.entry.currentIndex}/${edits.entry.history.length}`}
      // How often the document was opened afresh in its own place, for the same.
      data-renewals={renewals}
    >
      <div
        className="h-full w-full overflow-auto bg-gray-100 p-4 [overflow-anchor:none]"
        data-testid="page-column"
      >
        <div className="sticky top-0 z-30 flex justify-center">
          <span
            className="rounded-full bg-white/80 px-3 py-1 text-xs font-bold text-gray-600 backdrop-blur"
            data-testid="page-label"
          >
            {pageCount} Pages (Page {currentPage})
          </span>
          {numbering && (
            <span className="ml-2 rounded-full bg-white/80 px-3 py-1 text-xs font-bold text-gray-600 backdrop-blur" data-testid="numbering-progress">
              Numbering pages: {numbering.done} / {numbering.total}
            </span>
          )}
        </div>
        <div ref={pageList} style={{ minWidth: pageWindow.widest }} data-testid="page-list" data-mounted={`${first}-${end - 1}`}>
          <div style={{ height: offsets.start(first - 1) }} />
          {pages.map((n) => (
          // flow-root keeps each page's margins whole, so pages stand 32 px apart;
          // auto margins centre a page and let a wider one scroll sideways.
          <div key={n} id={`pdf-page-${n}`} className="flow-root [&>*]:mx-auto">
            <PageEditor
              pdfDoc={pdfDoc}
              pageNumber={n}
              knownSize={pageWindow.sizes[n - 1] ?? pageWindow.sizes[0] ?? undefined}
              armedShape={armedShape}
              scale={zoom}
              isActive={n === currentPage}
              inView={n >= inView.first && n < inView.end}
              drawAhead={n === ahead}
              triggerAddText={triggerAddText}
              pageData={pageDataOf(docState, n)}
              updatePageData={edits.updatePageData}
              holdPending={edits.holdPending}
              amendPageData={edits.amendPageData}
              searchConfig={searchConfig}
            />
          </div>
          ))}
          <div style={{ height: offsets.total - offsets.start(end - 1) }} />
        </div>
      </div>
      <div
        className="absolute bottom-4 right-4 z-40 flex w-10 flex-col items-center rounded-lg border border-gray-300 bg-white shadow-md"
        data-testid="zoom-control"
      >
        <button
          type="button"
          aria-label="Zoom in"
          className="flex h-8 w-8 items-center justify-center text-gray-600 hover:bg-gray-100 disabled:opacity-40"
          disabled={zoom >= MAX_ZOOM}
          onClick={() => setZoom((z) => stepZoom(z, ZOOM_STEP))}
        >
          <Plus className="h-4 w-4" />
        </button>
        <div className="h-px w-full bg-gray-200" />
        <span className="py-1 text-[10px] font-bold text-gray-600" data-testid="zoom-level">
          {zoomLabel(zoom)}
        </span>
        <div className="h-px w-full bg-gray-200" />
        <button
          type="button"
          aria-label="Zoom out"
          className="flex h-8 w-8 items-center justify-center text-gray-600 hover:bg-gray-100 disabled:opacity-40"
          disabled={zoom <= MIN_ZOOM}
          onClick={() => setZoom((z) => stepZoom(z, -ZOOM_STEP))}
        >
          <Minus className="h-4 w-4" />
        </button>
      </div>
    </div>
  );
}
