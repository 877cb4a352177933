import { ChevronLeft, ChevronRight, ZoomIn, ZoomOut } from 'lucide-react';
import { useState, type CSSProperties } from 'react';
import { readFile, type DocumentRecord } from '../../platform/host';
import { BusyLayer } from '../../shared/BusyLayer';
import { engineWorker } from '../../shared/engineWorker';
import { oneAtATime } from '../../shared/savedCopy';
import { hostCopySteps } from '../../shared/saving';
import { useBusEvent } from '../../shared/useBusEvent';
import type { PDFDocumentProxy } from '../../shared/pageRender';
import { useGuardedEffect } from '../../shared/useGuardedEffect';
import { usePdfDocument } from '../../shared/usePdfDocument';
import { PageThumbnail } from '../../shared/PageThumbnail';
import { FRAME_RATIO, gridCell, previewPageSize, PREVIEW_WIDTH, type WatermarkConfig } from './watermarkEngine';
import { imageDataUrl, runWatermark, SAVE_TITLE } from './watermarkTool';
import type { WatermarkEngines } from './engine';

const watermarkWorker = engineWorker<WatermarkEngines>('watermark');

const CSS_FONTS: Record<string, string> = {
  Helvetica: 'Helvetica, Arial, sans-serif',
  TimesRoman: '"Times New Roman", Times, serif',
  Courier: '"Courier New", Courier, monospace',
};

// Column and row: 10 % in with the near edge there, 50 % with the centre there, 90 % with the far edge there.
const EDGE = [
  { at: '10%', shift: '0%' },
  { at: '50%', shift: '-50%' },
  { at: '90%', shift: '-100%' },
];

function WatermarkLayer({ config, zoom, imageUrl }: { config: WatermarkConfig; zoom: number; imageUrl: string | null }) {
  const { column, row } = gridCell(config.position);
  const fontSize = 40 * zoom;
  const style: CSSProperties = {
    left: EDGE[column].at,
    top: EDGE[row].at,
    transform: `translate(${EDGE[column].shift}, ${EDGE[row].shift}) rotate(${config.rotation}deg)`,
    color: config.color,
    opacity: config.opacity / 100,
    fontFamily: CSS_FONTS[config.font] ?? config.font,
    fontSize,
    lineHeight: `${fontSize}px`,
  };
  return (
    <div data-testid="watermark-layer" className="pointer-events-none absolute z-10 whitespace-nowrap text-center font-bold" style={style}>
      {config.type === 'text'
        ? config.text
        : // Sized with the page at every zoom, as the file draws it.
          imageUrl && <img src={imageUrl} alt="Watermark" className="max-w-none" style={{ zoom, transform: `scale(${config.imageScale})` }} />}
    </div>
  );
}

/** The page's size as shown (crop box, turn), once read. */
function useShownPageSize(doc: PDFDocumentProxy | null, pageNumber: number) {
  const [size, setSize] = useState<{ width: number; height: number } | null>(null);
  useGuardedEffect(
    (isCurrent) => {
      if (!doc) return;
      doc.getPage(pageNumber).then(
        (page) => {
          const { width, height } = page.getViewport({ scale: 1 });
          if (isCurrent()) setSize({ width, height });
        },
        () => undefined,
      );
    },
    [doc, pageNumber],
  );
  return size;
}

function pageArea(shape: { width: number; height: number }, zoom: number): CSSProperties {
  const drawn = previewPageSize(shape);
  const [width, height] = [drawn.width * zoom, drawn.height * zoom];
  const frameHeight = PREVIEW_WIDTH * zoom * FRAME_RATIO;
  return { left: (PREVIEW_WIDTH * zoom - width) / 2, top: (frameHeight - height) / 2, width, height };
}

// One guard for the window's life: a run left going by a tool switch still
// holds it, so the tool opened again cannot start a second one beside it.
const startWatermark = oneAtATime(runWatermark, 'A watermark run is under way; the new request was refused.');

export function WatermarkView({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [config, setConfig] = useState<WatermarkConfig | null>(null);
  const [pageNumber, setPageNumber] = useState(1);
  const [zoom, setZoom] = useState(1);
  const [imageUrl, setImageUrl] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const preview = usePdfDocument(activeDoc, {
    failureLine: 'Error loading PDF for preview:',
    keep: 'last',
    // A shorter document brings the previewed page into range.
    onOpened: (doc) => setPageNumber((page) => Math.min(page, doc.numPages)),
  }).doc;
  const pageCount = preview?.numPages ?? 1;
  const shape = useShownPageSize(preview, Math.min(pageNumber, pageCount));

  const imagePath = config?.type === 'image' ? config.imagePath : null;
  useGuardedEffect(
    (isCurrent) => {
      if (!imagePath) return setImageUrl(null);
      readFile(imagePath)
        .then((bytes) => imageDataUrl(imagePath, bytes))
        .then(
          (url) => isCurrent() && setImageUrl(url),
          (error) => {
            if (!isCurrent()) return;
            console.error('Failed to read image for preview:', error);
            setImageUrl(null);
          },
        );
    },
    [imagePath],
  );

  useBusEvent('watermark-config-change', setConfig);
  useBusEvent('start-watermark', (request) => void startWatermark(activeDoc, request, { ...hostCopySteps(SAVE_TITLE, setBusy), readImage: readFile, engine: watermarkWorker }));

  return (
    <div data-testid="watermark-view" className="relative flex h-full min-h-full w-full flex-col bg-white">
      <div className="flex h-11 shrink-0 items-center justify-between border-b border-line px-4">
        <span className="text-sm font-semibold text-slate-700">Preview</span>
        <div className="flex items-center gap-2 text-[13px] text-slate-600">
          <span data-testid="watermark-page-counter">{`Page ${pageNumber} of ${pageCount}`}</span>
          <button
            type="button"
            aria-label="Previous page"
            disabled={pageNumber <= 1}
            onClick={() => setPageNumber((page) => Math.max(1, page - 1))}
            className="rounded p-1 hover:bg-slate-100 disabled:opacity-40"
          >
            <ChevronLeft size={16} />
          </button>
          <button
            type="button"
            aria-label="Next page"
            disabled={pageNumber >= pageCount}
            onClick={() => setPageNumber((page) => Math.max(1, Math.min(pageCount, page + 1)))}
            className="rounded p-1 hover:bg-slate-100 disabled:opacity-40"
          >
            <ChevronRight size={16} />
          </button>
        </div>
      </div>
      <div className="flex-1 overflow-auto bg-backdrop-light p-8">
        {preview && (
          <div data-testid="watermark-preview" className="relative mx-auto" style={{ width: PREVIEW_WIDTH * zoom }}>
            <PageThumbnail pdfDoc={preview} pageNumber={Math.min(pageNumber, pageCount)} width={PREVIEW_WIDTH * zoom} />
            {config && shape && (
              // Over the page's own picture, which its frame holds whole and centred.
              <div data-testid="watermark-page-area" className="pointer-events-none absolute" style={pageArea(shape, zoom)}>
                <WatermarkLayer config={config} zoom={zoom} imageUrl={imageUrl} />
              </div>
            )}
          </div>
        )}
      </div>
      <div className="absolute bottom-4 right-4 z-20 flex items-center gap-1 rounded-md border border-line bg-white px-1.5 py-1 text-[12px] text-slate-700 shadow">
        <button type="button" aria-label="Zoom out" onClick={() => setZoom((z) => Math.max(0.5, z - 0.1))} className="rounded p-1 hover:bg-slate-100">
          <ZoomOut size={15} />
        </button>
        <span data-testid="watermark-zoom" className="w-11 text-center">{`${Math.round(zoom * 100)}%`}</span>
        <button type="button" aria-label="Zoom in" onClick={() => setZoom((z) => Math.min(2.5, z + 0.1))} className="rounded p-1 hover:bg-slate-100">
          <ZoomIn size={15} />
        </button>
      </div>
      {busy && <BusyLayer testId="watermark-busy" text="Applying Watermark..." />}
    </div>
  );
}
