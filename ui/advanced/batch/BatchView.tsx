import { CircleAlert, Layers, Loader2, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { openDialog, pathExists, readFile, type DocumentRecord } from '../../platform/host';
import { askFolder, hostSteps } from '../../shared/saving';
import { sendEvent } from '../../shared/events';
import { PDF_FILTERS, recordsForNewPaths } from '../../shared/fileRecords';
import { appLogger } from '../../shared/logger';
import { oneAtATime } from '../../shared/runs';
import { useBusEvent } from '../../shared/useBusEvent';
import { runBatch } from './batchTool';
import { engineWorker } from '../../shared/engineWorker';
import type { BatchEngines } from './engine';
import { CompressionError } from '../compress/engine';

const batchWorker = engineWorker<BatchEngines>('batch', { CompressionError });

// One guard for the window's life: a run left going by a tool switch still
// holds it, so a new view cannot start a second run beside it.
const startRun = oneAtATime(runBatch, 'A batch run is already under way; the new request was refused.');

/** Appends the records whose paths are not listed yet, in their order. */
const appendNew = (list: DocumentRecord[], added: DocumentRecord[]) =>
  added.reduce((all, record) => (all.some((listed) => listed.full_path === record.full_path) ? all : [...all, record]), list);

function RunOverlay({ done, total, message }: { done: number; total: number; message: string }) {
  return (
    <div data-testid="batch-overlay" className="absolute inset-0 z-30 flex items-center justify-center bg-white/70 backdrop-blur-[1px]">
      <div className="w-[320px] rounded-lg border border-line bg-white p-5 text-center">
        <Loader2 size={36} className="mx-auto animate-spin text-brand" />
        <h3 className="mt-3 text-[15px] font-semibold text-slate-800">Processing Batch...</h3>
        <p data-testid="batch-count" className="mt-1 text-[12px] text-slate-500">
          {done} of {total} files done
        </p>
        <div className="mt-3 h-[6px] w-full overflow-hidden rounded-full bg-line">
          <div data-testid="batch-bar" className="h-full rounded-full bg-brand transition-[width]" style={{ width: `${total ? (done / total) * 100 : 0}%` }} />
        </div>
        <p data-testid="batch-message" className="mt-3 truncate rounded border border-brand/30 bg-brand/5 px-2.5 py-1.5 text-[12px] font-medium text-brand">
          {message}
        </p>
      </div>
    </div>
  );
}

export function BatchView({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [files, setFiles] = useState<DocumentRecord[]>([]);
  const [running, setRunning] = useState(false);
  const [current, setCurrent] = useState(-1);
  const [message, setMessage] = useState('');
  const [done, setDone] = useState(0);
  const [failures, setFailures] = useState<Readonly<Record<string, string>>>({});
  const listed = useRef(files);
  listed.current = files;

  useEffect(() => {
    if (activeDoc) setFiles((list) => appendNew(list, [activeDoc]));
    // The record is looked at only when another document becomes active.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [activeDoc?.full_path]);

  async function addFiles() {
    try {
      const picked = await openDialog({ multiple: true, filters: PDF_FILTERS });
      if (!picked) return;
      const made = await recordsForNewPaths(Array.isArray(picked) ? picked : [picked], listed.current);
      setFiles((list) => appendNew(list, made));
    } catch (error) {
      console.error('Failed to add files:', error);
    }
  }

  // The options column's wrapper sends the panel's settings whole.
  useBusEvent('start-batch', (detail) =>
    void startRun(files, detail, {
      ...hostSteps(),
      askFolder,
      read: readFile,
      exists: pathExists,
      engine: batchWorker,
      info: appLogger.info,
      error: appLogger.error,
      setProcessing(processing) {
        setRunning(processing);
        sendEvent('batch-progress', { processing });
      },
      setCurrent,
      setMessage,
      setDone,
      setFailures,
    }),
  );

  return (
    <div data-testid="batch-view" className="relative flex h-full w-full flex-col">
      <div className="flex h-14 shrink-0 items-center justify-between border-b border-line bg-surface px-5">
        <h2 className="flex items-center gap-2 text-[15px] font-semibold text-slate-800">
          <Layers size={18} className="text-brand" />
          Batch Processing
        </h2>
        <button
          type="button"
          disabled={running}
          onClick={() => void addFiles()}
          className="flex h-8 items-center gap-2 rounded bg-brand px-3 text-[13px] font-medium text-white hover:bg-brand-hover disabled:cursor-not-allowed disabled:opacity-50"
        >
          <img src="./pdf.svg" alt="PDF" draggable={false} className="h-4 w-4 rounded-sm bg-white p-px" />
          Add PDFs
        </button>
      </div>
      <div className="flex-1 overflow-y-auto bg-surface-dim p-6">
        {files.length === 0 ? (
          <div data-testid="batch-empty" className="mx-auto flex max-w-[896px] flex-col items-center rounded-lg border-2 border-dashed border-line-strong px-6 py-16 text-center">
            <Layers size={48} strokeWidth={1.25} className="mb-3 text-slate-400" />
            <h3 className="text-base font-semibold text-slate-600">No Files Added</h3>
            <p className="mt-1 text-sm text-slate-500">Click the Add PDFs button to start a batch process.</p>
          </div>
        ) : (
          <ul data-testid="batch-files" className="mx-auto max-w-[896px] space-y-2">
            {files.map((file, index) => {
              const failure = failures[file.full_path];
              return (
                <li
                  key={file.full_path}
                  data-current={index === current}
                  data-failed={failure !== undefined}
                  className={`flex items-center gap-3 rounded-md border bg-white px-3 py-2.5 ${
                    index === current ? 'border-brand outline outline-2 outline-brand/30' : failure !== undefined ? 'border-failure-edge' : 'border-line'
                  }`}
                >
                  <img src="./pdf.svg" alt="PDF Icon" draggable={false} className="h-8 w-8 shrink-0" />
                  <div className="min-w-0 flex-1">
                    <p className="truncate text-[13px] font-bold text-slate-800">{file.name}</p>
                    <p className="text-[11px] text-slate-500">{file.size}</p>
                    {failure !== undefined && (
                      <p data-testid="batch-failure" title={failure} className="mt-0.5 flex items-center gap-1 text-[11px] font-medium text-brand">
                        <CircleAlert size={12} className="shrink-0" />
                        <span className="truncate">Failed: {failure}</span>
                      </p>
                    )}
                  </div>
                  {!running && (
                    <button
                      type="button"
                      aria-label="Remove"
                      title="Remove"
                      onClick={() => setFiles((list) => list.filter((listedFile) => listedFile.full_path !== file.full_path))}
                      className="flex h-7 w-7 items-center justify-center rounded text-slate-400 hover:bg-remove-hover hover:text-brand"
                    >
                      <X size={16} />
                    </button>
                  )}
                </li>
              );
            })}
          </ul>
        )}
      </div>
      {running && <RunOverlay done={done} total={files.length} message={message} />}
    </div>
  );
}
