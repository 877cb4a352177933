import { Trash2 } from 'lucide-react';
import { useRef, useState, type MouseEvent } from 'react';
import { PageThumbnail } from '../../shared/PageThumbnail';
import type { PDFDocumentProxy } from '../../shared/pageRender';
import { FRAME_HEIGHT, FRAME_WIDTH, textIsBlack, type RedactBox, type RedactConfig } from './redactEngine';
import { boxFromDrag, type FramePoint } from './redactTool';

export interface RedactPageOverlayProps {
  pageIndex: number;
  pdfjsDoc: PDFDocumentProxy;
  boxes: RedactBox[];
  onAddBox: (box: Omit<RedactBox, 'id'>) => void;
  onDeleteBox: (id: string) => void;
  currentConfig: RedactConfig;
  scale: number;
}

const clamp = (value: number, max: number) => Math.min(Math.max(value, 0), max);

export function RedactPageOverlay({ pageIndex, pdfjsDoc, boxes, onAddBox, onDeleteBox, currentConfig, scale }: RedactPageOverlayProps) {
  const frameRef = useRef<HTMLDivElement>(null);
  const [drawing, setDrawing] = useState(false);
  const [start, setStart] = useState<FramePoint>({ x: 0, y: 0 });
  const [current, setCurrent] = useState<FramePoint>({ x: 0, y: 0 });

  /** The pointer in frame units, held inside the frame. */
  function pointer(event: MouseEvent): FramePoint {
    const rect = frameRef.current!.getBoundingClientRect();
    return {
      x: clamp((event.clientX - rect.left) / scale, rect.width / scale),
      y: clamp((event.clientY - rect.top) / scale, rect.height / scale),
    };
  }

  function begin(event: MouseEvent) {
    if (event.button !== 0) return;
    event.preventDefault();
    const at = pointer(event);
    setStart(at);
    setCurrent(at);
    setDrawing(true);
  }

  // The release's own position ends the drag: moves may not have reached the state yet.
  function finish(event: MouseEvent) {
    if (!drawing) return;
    setDrawing(false);
    const box = boxFromDrag(pageIndex, start, pointer(event), currentConfig);
    if (box) onAddBox(box);
  }

  return (
    <div
      ref={frameRef}
      data-testid="redact-page"
      data-page-index={pageIndex}
      className="relative shrink-0 cursor-crosshair select-none border border-gray-300 bg-white shadow-md"
      style={{ width: FRAME_WIDTH * scale, height: FRAME_HEIGHT * scale }}
      onMouseDown={begin}
      onMouseMove={(event) => drawing && setCurrent(pointer(event))}
      onMouseUp={finish}
      onMouseLeave={finish}
    >
      <PageThumbnail pdfDoc={pdfjsDoc} pageNumber={pageIndex + 1} width={FRAME_WIDTH * scale} hidePageNumber className="pointer-events-none" />
      {boxes.map((box) => {
        const white = textIsBlack(box.config.fillColor);
        return (
          <div
            key={box.id}
            data-testid="redact-box"
            className={`group absolute flex items-center justify-center overflow-hidden whitespace-nowrap text-[12px] font-bold ${
              white ? 'border border-[#ccc] text-black' : 'text-white'
            }`}
            style={{ left: box.x * scale, top: box.y * scale, width: box.width * scale, height: box.height * scale, backgroundColor: box.config.fillColor }}
          >
            {box.config.overlayText}
            <button
              type="button"
              aria-label="Delete redaction box"
              onMouseDown={(event) => event.stopPropagation()}
              onClick={() => onDeleteBox(box.id)}
              className="absolute right-0.5 top-0.5 hidden h-5 w-5 items-center justify-center rounded-full bg-red-600 text-white shadow group-hover:flex"
            >
              <Trash2 size={11} />
            </button>
          </div>
        );
      })}
      {drawing && (
        <div
          data-testid="redact-drag"
          className="pointer-events-none absolute border-2 border-[#b12a27] bg-[#b12a27]/30"
          style={{
            left: Math.min(start.x, current.x) * scale,
            top: Math.min(start.y, current.y) * scale,
            width: Math.abs(current.x - start.x) * scale,
            height: Math.abs(current.y - start.y) * scale,
          }}
        />
      )}
    </div>
  );
}
