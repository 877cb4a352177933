import { CheckCircle2, Loader2, ScanText } from 'lucide-react';
import { OPS } from 'pdfjs-dist';
import { useEffect, useMemo, useRef, useState } from 'react';
import { PageThumbnail } from '../../shared/PageThumbnail';
import { saveDialog, type DocumentRecord } from '../../platform/host';
import { DocumentFonts, servedFontFiles } from '../../shared/documentFonts';
import { sendEvent } from '../../shared/events';
import { renderPageInto, type PDFDocumentProxy } from '../../shared/pageRender';
import { hostSteps } from '../../shared/saving';
import { useBusEvent } from '../../shared/useBusEvent';
import { usePdfDocument } from '../../shared/usePdfDocument';
import { grayPortableMap } from './grayImage';
import {
  barPercent,
  failRun,
  IDLE_RUN,
  runOcr,
  SAVING_MESSAGE,
  shownPercent,
  type OcrRunState,
  type OcrRunSteps,
  type OcrSource,
  type RenderedPage,
} from './ocrTool';
import { pictureResolution, recognitionScale } from './pageResolution';
import { prepareEngine } from './recognizer';
import { recognizers } from './recognizers';
import { scanPicture } from './scanPicture';
import type { Transform } from './textLayer';

/**
 * How an opened document is used. A run keeps using it after the record
 * changes or the view goes, so it is destroyed only once both are over.
 */
interface PdfUse {
  runs: number;
  released: boolean;
}

const uses = new WeakMap<PDFDocumentProxy, PdfUse>();

function useOf(pdf: PDFDocumentProxy): PdfUse {
  let use = uses.get(pdf);
  if (!use) uses.set(pdf, (use = { runs: 0, released: false }));
  return use;
}

function destroyWhenUnused(pdf: PDFDocumentProxy) {
  const use = useOf(pdf);
  if (use.released && use.runs === 0) void pdf.loadingTask.destroy();
}

function releasePdf(pdf: PDFDocumentProxy) {
  useOf(pdf).released = true;
  destroyWhenUnused(pdf);
}

/** The page drawn at the resolution of its pictures. */
async function drawnForRecognition(pdf: PDFDocumentProxy, pageNumber: number): Promise<RenderedPage> {
  const page = await pdf.getPage(pageNumber);
  const upright = page.getViewport({ scale: 1 });
  const scale = recognitionScale(pictureResolution(await page.getOperatorList(), OPS), upright.width, upright.height);
  const viewport = page.getViewport({ scale });
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) throw new Error('Could not create canvas context');
  await renderPageInto(canvas, page, viewport).promise;
  page.cleanup();
  const { width, height } = canvas;
  const image = grayPortableMap(context.getImageData(0, 0, width, height).data, width, height);
  // The canvas counts against the web view's canvas memory until it is collected.
  canvas.width = canvas.height = 0;
  return { image, transform: viewport.transform as unknown as Transform, dpi: scale * 72 };
}

function pagesForRecognition(pdf: PDFDocumentProxy): OcrSource {
  return {
    numPages: pdf.numPages,
    async renderPage(pageNumber, parsed) {
      const redraw = () => drawnForRecognition(pdf, pageNumber);
      const scan = parsed && scanPicture(parsed, pageNumber - 1);
      return scan ? { ...scan, redraw } : redraw();
    },
  };
}

/**
 * Recognizers for one run: half the cores, so drawing pages and the window
 * keep theirs, and at most four, as each holds its own engine and language data.
 */
const parallelRecognizers = () => Math.max(1, Math.min(4, Math.floor((navigator.hardwareConcurrency || 2) / 2)));

const CARD_BUTTON = 'mt-6 rounded bg-brand px-5 py-2 text-sm font-medium text-white hover:bg-brand-hover';

function IdleCard({ doc, pdf }: { doc: DocumentRecord | null; pdf: PDFDocumentProxy | null }) {
  return (
    <>
      <ScanText size={64} strokeWidth={1.5} className="mb-5 text-slate-300" />
      <h3 className="text-xl font-semibold text-slate-800">Ready to Scan</h3>
      <p className="mt-2 max-w-md text-sm text-slate-500">
        Configure your language and output format in the right sidebar, then click <b>Start OCR</b>. This process runs
        completely offline.
      </p>
      {doc && pdf && (
        <div data-testid="ocr-document" className="mt-6 flex w-full max-w-sm items-center gap-4 rounded border border-line bg-surface p-3 text-left">
          <div className="w-16 shrink-0">
            <PageThumbnail pdfDoc={pdf} pageNumber={1} width={64} hidePageNumber />
          </div>
          <div className="min-w-0">
            <p className="truncate text-sm font-medium text-slate-800">{doc.name}</p>
            <p className="text-xs text-slate-500">{pdf.numPages} pages</p>
          </div>
        </div>
      )}
    </>
  );
}

/** The text layer's fonts, read from the program's own files when a word first needs one. */
function ProgressCard({ run, onCancel }: { run: OcrRunState; onCancel: (() => void) | null }) {
  return (
    <div data-testid="ocr-progress" className="w-full max-w-md">
      <div className="flex items-baseline justify-between">
        <h3 className="text-lg font-semibold text-slate-800">Processing Document...</h3>
        <span data-testid="ocr-percent" className="text-sm font-semibold text-brand">
          {shownPercent(run)}%
        </span>
      </div>
      <div className="mt-3 h-3 w-full overflow-hidden rounded-full bg-line">
        <div
          data-testid="ocr-bar"
          className="h-full rounded-full bg-brand transition-all duration-300"
          style={{ width: `${barPercent(run)}%` }}
        />
      </div>
      <p className="mt-4 flex items-center justify-center gap-2 text-sm text-slate-600">
        <Loader2 size={16} className="animate-spin text-brand" />
        <span data-testid="ocr-message">{run.message}</span>
      </p>
      {run.totalPages > 0 && (
        <p className="mt-2 text-xs text-slate-500">
          Page {Math.max(run.currentPage, 1)} of {run.totalPages}
        </p>
      )}
      {onCancel && (
        <button
          type="button"
          data-testid="ocr-cancel"
          onClick={onCancel}
          className="mt-5 rounded border border-line-strong bg-white px-4 py-1.5 text-sm font-medium text-slate-700 hover:bg-surface-dim"
        >
          Cancel
        </button>
      )}
    </div>
  );
}

function DoneCard({ onReset }: { onReset: () => void }) {
  return (
    <>
      <CheckCircle2 size={64} strokeWidth={1.5} className="mb-5 text-green-600" />
      <h3 className="text-xl font-semibold text-slate-800">OCR Complete!</h3>
      <p className="mt-2 max-w-md text-sm text-slate-500">Your document has been successfully processed and saved to your computer.</p>
      <button type="button" onClick={onReset} className={CARD_BUTTON}>
        Scan Another Document
      </button>
    </>
  );
}

function ErrorCard({ message, onReset }: { message: string; onReset: () => void }) {
  return (
    <>
      <div className="mb-5 flex h-16 w-16 items-center justify-center rounded-full bg-red-100">
        <ScanText size={32} className="text-red-600" />
      </div>
      <h3 className="text-xl font-semibold text-slate-800">Processing Failed</h3>
      <p data-testid="ocr-error" className="mt-3 max-w-md break-words rounded border border-red-200 bg-red-50 px-4 py-2 text-sm text-red-700">
        {message}
      </p>
      <button type="button" onClick={onReset} className={CARD_BUTTON}>
        Try Again
      </button>
    </>
  );
}

export function OcrView({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [run, setRun] = useState<OcrRunState>(IDLE_RUN);
  const opened = usePdfDocument(activeDoc, { failureLine: 'Failed to load pdf for OCR:', reopenForRecord: true, release: releasePdf });
  const pdf = opened.doc;
  const loadFailure = opened.failure && (opened.failure.error ?? new Error('The document could not be opened'));

  // The engine compiles while the user picks the settings.
  useEffect(prepareEngine, []);

  // A run outlives its view; once the view is gone its progress must not move a newly mounted panel.
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const steps = useMemo<OcrRunSteps>(
    () => ({
      ...hostSteps(),
      askPath: saveDialog,
      createRecognizer: recognizers,
      recognizerCount: parallelRecognizers,
      layerFonts: (target) => new DocumentFonts(target, servedFontFiles()),
      setRunState: (change) => setRun((current) => ({ ...current, ...change })),
      sendProgress: (status) => mounted.current && sendEvent('ocr-progress', { status }),
    }),
    [],
  );

  useBusEvent('start-ocr-pdf', (config) => {
    // A file that cannot be opened is a failure to show, not a silent no-op.
    if (activeDoc && loadFailure) return failRun(loadFailure, 0, steps);
    // Nothing to read yet: release the panel, which marked itself busy.
    if (!activeDoc || !pdf) return sendEvent('ocr-progress', { status: 'idle' });
    useOf(pdf).runs += 1;
    const control = new AbortController();
    running.current = control;
    void runOcr(activeDoc, pagesForRecognition(pdf), config, steps, control.signal).finally(() => {
      if (running.current === control) running.current = null;
      useOf(pdf).runs -= 1;
      destroyWhenUnused(pdf);
    });
  });

  const running = useRef<AbortController | null>(null);
  const cancel = () => running.current?.abort();
  const reset = () => setRun(IDLE_RUN);

  return (
    <div data-testid="ocr-view" data-status={run.status} className="flex h-full min-h-full w-full flex-col bg-surface-dim">
      <div className="mx-auto flex w-full max-w-[896px] flex-1 flex-col px-8 py-8">
        <h2 className="flex items-center gap-2 text-2xl font-bold text-slate-800">
          <ScanText size={26} className="text-brand" />
          OCR Engine
        </h2>
        <p className="mt-1 text-sm text-slate-500">Extract text or make this document searchable using the offline Tesseract engine.</p>
        <div
          data-testid="ocr-card"
          className="mt-6 flex min-h-[400px] flex-1 flex-col items-center justify-center rounded-lg border border-line bg-white p-8 text-center"
        >
          {run.status === 'idle' && <IdleCard doc={activeDoc} pdf={pdf} />}
          {(run.status === 'initializing' || run.status === 'processing') && <ProgressCard run={run} onCancel={run.message === SAVING_MESSAGE ? null : cancel} />}
          {run.status === 'done' && <DoneCard onReset={reset} />}
          {run.status === 'error' && <ErrorCard message={run.message} onReset={reset} />}
        </div>
      </div>
    </div>
  );
}
