import { Image, Loader2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { DocumentRecord } from '../../platform/host';
import { appLogger } from '../../shared/logger';
import { pageFilesWorker } from '../../shared/pageFilesCall';
import { keptPassword } from '../../shared/pdfjs';
import { oneAtATime } from '../../shared/runs';
import { askFolder, hostSteps } from '../../shared/saving';
import { useBusEvent } from '../../shared/useBusEvent';
import { usePdfDocument } from '../../shared/usePdfDocument';
import { WindowedGrid } from '../../shared/WindowedGrid';
import { PageThumbnail } from '../../shared/PageThumbnail';
import { progressText, runRender } from './renderTool';

export const LOAD_FAILED = 'Failed to load PDF';

const allPages = (count: number) => new Set(Array.from({ length: count }, (_, index) => index));

function NoDocumentCard() {
  return (
    <div data-testid="render-view" className="flex h-full w-full flex-col items-center justify-center bg-surface-dim text-center">
      <Image size={96} strokeWidth={1} className="mb-5 text-slate-400 opacity-50" />
      <h2 className="text-lg font-semibold text-slate-600">No Document Selected</h2>
      <p className="mt-1 text-sm text-slate-500">Select a PDF to start rendering it to images</p>
    </div>
  );
}

// One guard for the window's life: a request that comes while a run is under
// way is refused, even from the tool opened again meanwhile.
const startRender = oneAtATime(runRender, 'A rendering run is already under way; the new request was refused.');

export function RenderView({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [selected, setSelected] = useState<Set<number>>(new Set());
  const [running, setRunning] = useState(false);
  const [runError, setRunError] = useState('');
  const [progress, setProgress] = useState('');

  const opened = usePdfDocument(activeDoc, { onOpened: (doc) => setSelected(allPages(doc.numPages)) });
  const preview = opened.doc;
  const pageCount = preview?.numPages ?? 0;
  const busy = running || opened.loading;
  const error = opened.failure ? LOAD_FAILED : runError;
  // Another document starts with nothing chosen and no failure of a run on the last one.
  useEffect(() => {
    setSelected(new Set());
    setRunError('');
  }, [activeDoc?.full_path]);

  useBusEvent('start-render', (config) =>
    void startRender(activeDoc, preview, selected, config, {
      ...hostSteps(),
      askFolder,
      info: appLogger.info,
      error: appLogger.error,
      setBusy: (value) => {
        setRunning(value);
        setProgress('');
      },
      setError: setRunError,
      setProgress: (done, total) => setProgress(progressText(done, total)),
      engine: pageFilesWorker,
      password: keptPassword,
    }),
  );

  if (!activeDoc) return <NoDocumentCard />;

  const toggle = (index: number) =>
    setSelected((current) => {
      const next = new Set(current);
      if (!next.delete(index)) next.add(index);
      return next;
    });

  return (
    <div data-testid="render-view" className="relative flex h-full w-full flex-col bg-surface-dim">
      <div className="flex h-12 shrink-0 items-center gap-3 border-b border-line bg-white px-4">
        <h2 className="text-[14px] font-semibold text-slate-800">Render Tool</h2>
        <div className="h-5 w-px bg-line" />
        <span data-testid="render-selection" className="text-[13px] text-slate-500">
          {selected.size} of {pageCount} pages selected
        </span>
        <div className="ml-auto flex gap-2">
          <button
            type="button"
            onClick={() => setSelected(allPages(pageCount))}
            className="h-7 rounded border border-line-strong bg-white px-3 text-[12px] font-medium text-slate-700 hover:bg-surface"
          >
            Select All
          </button>
          <button
            type="button"
            onClick={() => setSelected(new Set())}
            className="h-7 rounded border border-line-strong bg-white px-3 text-[12px] font-medium text-slate-700 hover:bg-surface"
          >
            Clear Selection
          </button>
        </div>
      </div>

      <div className="min-h-0 flex-1 overflow-auto p-6">
        {error ? (
          <p data-testid="render-error" className="flex h-full items-center justify-center text-sm text-red-600">
            {error}
          </p>
        ) : !preview ? (
          <div data-testid="render-loading" className="flex h-full flex-col items-center justify-center gap-3">
            <Loader2 size={40} className="animate-spin text-brand" />
            <p className="text-sm text-slate-500">Loading Document...</p>
          </div>
        ) : (
          <WindowedGrid
            testId="render-grid"
            className="grid grid-cols-2 gap-6 sm:grid-cols-3 md:grid-cols-4 lg:grid-cols-5 xl:grid-cols-6"
            count={pageCount}
            renderItem={(index) => (
              <div key={index} className="flex flex-col items-center gap-2">
                <PageThumbnail
                  pdfDoc={preview}
                  pageNumber={index + 1}
                  width={200}
                  hidePageNumber
                  className="w-full"
                  isSelected={selected.has(index)}
                  onToggleSelect={() => toggle(index)}
                />
                <span
                  className={`rounded-full px-2 py-0.5 text-[11px] font-medium ${
                    selected.has(index) ? 'bg-brand text-white' : 'bg-line text-slate-600'
                  }`}
                >
                  Page {index + 1}
                </span>
              </div>
            )}
          />
        )}
      </div>

      {busy && preview && (
        <div data-testid="render-busy" className="absolute inset-0 z-10 flex items-center justify-center bg-white/60 backdrop-blur-sm">
          <div className="flex flex-col items-center rounded-lg bg-white px-8 py-6 text-center shadow-lg">
            <Loader2 size={36} className="animate-spin text-brand" />
            <p className="mt-3 text-sm font-semibold text-slate-800">Rendering Images...</p>
            <p className="mt-1 max-w-xs text-[12px] text-slate-500">
              Depending on the number of pages and quality, this may take a moment.
            </p>
            {progress && (
              <p data-testid="render-progress" className="mt-2 text-[12px] font-medium text-slate-700">
                {progress}
              </p>
            )}
          </div>
        </div>
      )}
    </div>
  );
}
