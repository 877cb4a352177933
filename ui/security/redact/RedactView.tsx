import { Minus, Plus } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { DocumentRecord } from '../../platform/host';
import { BusyLayer } from '../../shared/BusyLayer';
import { sendEvent } from '../../shared/events';
import { engineWorker } from '../../shared/engineWorker';
import { oneAtATime } from '../../shared/savedCopy';
import { hostCopySteps } from '../../shared/saving';
import { useBusEvent } from '../../shared/useBusEvent';
import { usePreparedWorker } from '../../shared/usePreparedWorker';
import { usePdfDocument } from '../../shared/usePdfDocument';
import { WindowedGrid } from '../../shared/WindowedGrid';
import { initialRedactConfig, type RedactBox, type RedactConfig } from './redactEngine';
import { RedactPageOverlay } from './RedactPageOverlay';
import type { RedactEngines } from './engine';
import { newBoxId, pageAtScroll, runRedact, SAVE_TITLE, zoomIn, zoomOut } from './redactTool';

const redactWorker = engineWorker<RedactEngines>('redact');
// Ready while the view shows, its code compiled by the last run: a fresh worker loading the engine took 1-2 s of a run.
const prepareRedactWorker = redactWorker.prepare;

/** Ctrl or Meta with "=", "+" or "-", and the wheel with Ctrl or Meta, zoom the pages instead of the window. */
function useZoomKeys(setZoom: (change: (zoom: number) => number) => void) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey)) return;
      if (event.key === '=' || event.key === '+') setZoom(zoomIn);
      else if (event.key === '-') setZoom(zoomOut);
      else return;
      event.preventDefault();
    };
    const onWheel = (event: WheelEvent) => {
      if (!(event.ctrlKey || event.metaKey)) return;
      event.preventDefault();
      setZoom(event.deltaY < 0 ? zoomIn : zoomOut);
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('wheel', onWheel);
    };
  }, [setZoom]);
}

// One guard for the window's life: a run left going by a tool switch still
// holds it, so the tool opened again cannot start a second one beside it.
const startRedact = oneAtATime(runRedact, 'A redaction is under way; the new request was refused.');

export function RedactView({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [running, setRunning] = useState(false);
  const [boxes, setBoxes] = useState<RedactBox[]>([]);
  const [style, setStyle] = useState<RedactConfig>(initialRedactConfig);
  const [zoom, setZoom] = useState(1);
  const [currentPage, setCurrentPage] = useState(1);
  usePreparedWorker(prepareRedactWorker);

  const opened = usePdfDocument(activeDoc, {
    failureLine: 'Failed to load pdf for redact:',
    keep: 'last',
    onOpened: () => setBoxes([]),
  });
  const preview = opened.doc;
  const busy = running || opened.loading;
  const pageCount = preview?.numPages ?? 0;
  useZoomKeys(setZoom);

  useBusEvent('redact-config-change', setStyle);
  useBusEvent('start-redact-pdf', () =>
    void startRedact(activeDoc, boxes, { ...hostCopySteps(SAVE_TITLE, setRunning), engine: redactWorker, reportCleaned: (line) => sendEvent('redact-cleaned', line) }),
  );

  return (
    <div data-testid="redact-view" className="relative h-full w-full">
      <div
        data-testid="redact-scroll"
        className="h-full overflow-auto bg-backdrop"
        onScroll={(event) => setCurrentPage(pageAtScroll(event.currentTarget.scrollTop, zoom, pageCount))}
      >
        <div className="flex min-w-fit flex-col items-center gap-6 px-8 pb-8">
          {!preview && !busy && <p className="mt-24 text-sm text-gray-500">No document loaded</p>}
          {preview && (
            <div data-testid="redact-counter" className="sticky top-3 z-20 mt-3 rounded-full bg-slate-800/85 px-3 py-1 text-[12px] font-medium text-white shadow">
              {`${pageCount} Pages (Page ${currentPage})`}
            </div>
          )}
          {preview && (
            <WindowedGrid
              className="flex flex-col items-center gap-6"
              count={pageCount}
              renderItem={(pageIndex) => (
                <RedactPageOverlay
                  key={pageIndex}
                  pageIndex={pageIndex}
                  pdfjsDoc={preview}
                  boxes={boxes.filter((box) => box.pageIndex === pageIndex)}
                  onAddBox={(box) => setBoxes((current) => [...current, { ...box, id: newBoxId() }])}
                  onDeleteBox={(id) => setBoxes((current) => current.filter((box) => box.id !== id))}
                  currentConfig={style}
                  scale={zoom}
                />
              )}
            />
          )}
        </div>
      </div>
      <div className="absolute bottom-4 right-6 z-20 flex flex-col items-center rounded-md border border-line bg-white py-1 text-[12px] text-slate-700 shadow">
        <button type="button" aria-label="Zoom in" disabled={zoom >= 3} onClick={() => setZoom(zoomIn)} className="rounded p-1.5 hover:bg-slate-100 disabled:opacity-40">
          <Plus size={14} />
        </button>
        <span data-testid="redact-zoom" className="px-1.5 py-0.5">{`${Math.round(zoom * 100)}%`}</span>
        <button type="button" aria-label="Zoom out" disabled={zoom <= 0.5} onClick={() => setZoom(zoomOut)} className="rounded p-1.5 hover:bg-slate-100 disabled:opacity-40">
          <Minus size={14} />
        </button>
      </div>
      {busy && <BusyLayer testId="redact-busy" text="Processing..." />}
    </div>
  );
}
