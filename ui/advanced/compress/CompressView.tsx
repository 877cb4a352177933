import { ArrowRight, CircleCheck, CircleX, FileArchive, Loader2, Minimize2 } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { PageThumbnail } from '../../shared/PageThumbnail';
import type { DocumentRecord } from '../../platform/host';
import { handOver } from '../../shared/engineCalls';
import { engineWorker } from '../../shared/engineWorker';
import { listen, sendEvent } from '../../shared/events';
import { hostCopySteps } from '../../shared/saving';
import { useBusEvent } from '../../shared/useBusEvent';
import { usePdfDocument } from '../../shared/usePdfDocument';
import type { PDFDocumentProxy } from '../../shared/pageRender';
import {
  estimateText,
  formatFileSize,
  IDLE_RUN,
  NOTHING_GAINED_TEXT,
  runCompress,
  SAVE_TITLE,
  savedBadge,
  type CompressPreset,
  type CompressRunSteps,
  type RunState,
  type RunStats,
} from './compressTool';
import { CompressionError } from './compressPdf';
import type { CompressEngines } from './engine';

const compressWorker = engineWorker<CompressEngines>('compress', { CompressionError });

const LABEL = 'text-[11px] font-semibold uppercase tracking-wider text-slate-500';

function PreviewBox({ doc, pdfDoc, preset }: { doc: DocumentRecord; pdfDoc: PDFDocumentProxy; preset: CompressPreset }) {
  return (
    <div data-testid="compress-preview" className="mt-8 flex w-full max-w-lg items-center gap-4 rounded-lg border border-line bg-surface p-4 text-left">
      <div className="w-12 shrink-0">
        <PageThumbnail pdfDoc={pdfDoc} pageNumber={1} width={48} hidePageNumber />
      </div>
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-semibold text-slate-800" title={doc.name}>
          {doc.name}
        </p>
        <p className="text-xs text-slate-500">{`${pdfDoc.numPages} pages`}</p>
        <div className="mt-3 flex items-center gap-3">
          <div>
            <p className={LABEL}>Current Size</p>
            <p data-testid="compress-current-size" className="text-sm font-semibold text-slate-800">{doc.size}</p>
          </div>
          <ArrowRight size={16} className="text-slate-400" />
          <div>
            <p className={LABEL}>{`Estimated Size (${preset})`}</p>
            <p data-testid="compress-estimate" className="text-sm font-semibold text-green-700">{`~${estimateText(doc.size, preset)}`}</p>
          </div>
        </div>
      </div>
    </div>
  );
}

function DoneCard({ stats, onAgain }: { stats: RunStats; onAgain: () => void }) {
  return (
    <>
      <CircleCheck size={64} strokeWidth={1.5} className="mb-4 text-green-600" />
      <h3 className="text-xl font-semibold text-slate-800">Compression Complete!</h3>
      <p className="mt-2 text-sm text-slate-500">{stats.saved > 0 ? 'Your file has been optimized successfully.' : NOTHING_GAINED_TEXT}</p>
      <div data-testid="compress-sizes" className="mt-8 flex items-center gap-8">
        <div>
          <p className={LABEL}>Original Size</p>
          <p className="mt-1 text-lg font-semibold text-slate-800">{formatFileSize(stats.original)}</p>
        </div>
        <div className="flex flex-col items-center">
          <span data-testid="compress-badge" className="rounded-full bg-green-100 px-2.5 py-0.5 text-xs font-bold text-green-700">
            {savedBadge(stats.saved)}
          </span>
          <ArrowRight size={20} className="mt-1 text-slate-400" />
        </div>
        <div>
          <p className={LABEL}>New Size</p>
          <p className="mt-1 text-lg font-semibold text-green-700">{formatFileSize(stats.compressed)}</p>
        </div>
      </div>
      <button
        type="button"
        onClick={onAgain}
        className="mt-8 rounded border border-line-strong bg-white px-4 py-2 text-[13px] font-medium text-slate-700 hover:bg-surface"
      >
        Compress Another Document
      </button>
    </>
  );
}

export function CompressView({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [run, setRun] = useState<RunState>(IDLE_RUN);
  const [preset, setPreset] = useState<CompressPreset>('balanced');
  const pdfDoc = usePdfDocument(activeDoc, { failureLine: 'Failed to load pdf for compress:', keep: 'last' }).doc;

  // A run outlives the view when the tool is switched away; its file is still
  // written, but its status must not reach a panel mounted afterwards.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => void (mounted.current = false);
  }, []);

  const steps = useMemo<CompressRunSteps>(
    () => ({
      ...hostCopySteps(SAVE_TITLE),
      compress: (source, { preset, onProgress }) =>
        compressWorker('compressPdf', [source, preset], { progress: (progress) => onProgress?.(progress) }, handOver(source)),
      setRun,
      sendStatus: (status) => mounted.current && sendEvent('compress-progress', { status }),
    }),
    [],
  );

  useBusEvent('compress-config-change', (config) => config?.preset && setPreset(config.preset));
  useEffect(() => listen('start-compress-pdf', (config) => void runCompress(activeDoc, config?.preset, steps)), [activeDoc, steps]);

  const backToIdle = () => setRun(IDLE_RUN);

  return (
    <div data-testid="compress-view" className="flex h-full min-h-full w-full flex-col overflow-y-auto bg-surface-dim">
      <div className="mx-auto flex w-full max-w-4xl flex-1 flex-col px-8 py-8">
        <h2 className="flex items-center gap-2 text-2xl font-bold text-slate-800">
          <Minimize2 size={24} className="text-brand" />
          Compress PDF
        </h2>
        <p className="mt-1 text-sm text-slate-500">Reduce the file size of your PDF document without uploading to any server.</p>
        <div
          data-testid="compress-card"
          data-status={run.status}
          className="mt-6 flex min-h-[400px] flex-col items-center justify-center rounded-lg border border-line bg-white p-8 text-center"
        >
          {run.status === 'idle' && (
            <>
              <FileArchive size={64} strokeWidth={1.5} className="mb-4 text-brand" />
              <h3 className="text-xl font-semibold text-slate-800">Ready to Compress</h3>
              <p className="mt-2 max-w-md text-sm text-slate-500">
                Select a compression preset in the right sidebar. Balanced is recommended for most documents.
              </p>
              {activeDoc && pdfDoc && <PreviewBox doc={activeDoc} pdfDoc={pdfDoc} preset={preset} />}
            </>
          )}
          {run.status === 'processing' && (
            <div data-testid="compress-progress" className="w-full max-w-md">
              <div className="mb-2 flex items-baseline justify-between">
                <h3 className="text-lg font-semibold text-slate-800">Squeezing PDF...</h3>
                <span data-testid="compress-percent" className="text-sm font-semibold text-brand">{`${Math.round(run.progress)}%`}</span>
              </div>
              <div className="h-3 w-full overflow-hidden rounded-full bg-line">
                <div
                  data-testid="compress-bar"
                  className="h-full rounded-full bg-brand transition-[width] duration-300"
                  style={{ width: `${run.progress}%` }}
                />
              </div>
              <p className="mt-4 flex items-center justify-center gap-2 text-sm text-slate-500">
                <Loader2 size={16} className="animate-spin text-brand" />
                <span data-testid="compress-message">{run.message}</span>
              </p>
            </div>
          )}
          {run.status === 'done' && run.stats && <DoneCard stats={run.stats} onAgain={backToIdle} />}
          {run.status === 'error' && (
            <>
              <CircleX size={64} strokeWidth={1.5} className="mb-4 text-red-600" />
              <h3 className="text-xl font-semibold text-slate-800">Compression Failed</h3>
              <p data-testid="compress-error" className="mt-4 max-w-md rounded border border-red-200 bg-red-50 px-4 py-2 text-sm text-red-700">
                {run.message}
              </p>
              <button
                type="button"
                onClick={backToIdle}
                className="mt-6 rounded border border-line-strong bg-white px-4 py-2 text-[13px] font-medium text-slate-700 hover:bg-surface"
              >
                Try Again
              </button>
            </>
          )}
        </div>
      </div>
    </div>
  );
}
