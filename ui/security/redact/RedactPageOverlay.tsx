import { Trash2 } from 'lucide-react';
import { useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from 'react';
import { PageThumbnail } from '../../shared/PageThumbnail';
import type { PDFDocumentProxy } from '../../shared/pageRender';
import { drawnPicture, placement, type LayoutRect, type ShownSize } from './boxPlacement';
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

export function RedactPageOverlay({ pageIndex, pdfjsDoc, boxes, onAddBox, onDeleteBox, currentConfig, scale }: RedactPageOverlayProps) {
  const frameRef = useRef<HTMLDivElement>(null);
  const [drawing, setDrawing] = useState(false);
  const [start, setStart] = useState<FramePoint>({ x: 0, y: 0 });
  const [current, setCurrent] = useState<FramePoint>({ x: 0, y: 0 });
  const [shown, setShown] = useState<ShownSize | null>(null);
  const [picture, setPicture] = useState<LayoutRect | null>(null);

  useEffect(() => {
    let live = true;
    pdfjsDoc
      .getPage(pageIndex + 1)
      .then((page) => {
        const { width, height } = page.getViewport({ scale: 1 });
        if (live) setShown({ width, height });
      })
      .catch(() => undefined); // the thumbnail reports a page that cannot be drawn
    return () => {
      live = false;
    };
  }, [pdfjsDoc, pageIndex]);

  /** Where the page picture is drawn, from the frame's inside top-left corner, in layout pixels. */
  function measure(): LayoutRect | null {
    const frame = frameRef.current;
    const canvas = frame?.querySelector('canvas');
    if (!frame || !canvas || !shown) return null;
    const [outer, inner] = [frame.getBoundingClientRect(), canvas.getBoundingClientRect()];
    const element = { left: inner.left - outer.left - frame.clientLeft, top: inner.top - outer.top - frame.clientTop, width: inner.width, height: inner.height };
    return drawnPicture(element, shown, FRAME_WIDTH * scale, window.devicePixelRatio || 1);
  }

  useLayoutEffect(() => setPicture(measure()), [shown, scale]); // eslint-disable-line react-hooks/exhaustive-deps

  /** The pointer in frame units, held on the page picture; null before the page is known. */
  function pointer(event: MouseEvent): FramePoint | null {
    const frame = frameRef.current;
    const rect = measure();
    if (!frame || !rect || !shown) return null;
    const outer = frame.getBoundingClientRect();
    return placement(rect, shown).toFrame(event.clientX - outer.left - frame.clientLeft, event.clientY - outer.top - frame.clientTop);
  }

  function begin(event: MouseEvent) {
    if (event.button !== 0) return;
    event.preventDefault();
    const at = pointer(event);
    if (!at) return;
    setStart(at);
    setCurrent(at);
    setDrawing(true);
  }

  // The release's own position ends the drag: moves may not have reached the state yet.
  function finish(event: MouseEvent) {
    if (!drawing) return;
    setDrawing(false);
    const box = boxFromDrag(pageIndex, start, pointer(event) ?? current, currentConfig);
    if (box) onAddBox(box);
  }

  const place = picture && shown ? placement(picture, shown) : null;
  const at = (area: { x: number; y: number; width: number; height: number }) => {
    const rect = place!.toLayout(area);
    return { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
  };

  return (
    <div
      ref={frameRef}
      data-testid="redact-page"
      data-page-index={pageIndex}
      className="relative shrink-0 cursor-crosshair select-none border border-gray-300 bg-white shadow-md"
      style={{ width: FRAME_WIDTH * scale, height: FRAME_HEIGHT * scale }}
      onMouseDown={begin}
      onMouseMove={(event) => drawing && setCurrent(pointer(event) ?? current)}
      onMouseUp={finish}
      onMouseLeave={finish}
    >
      <PageThumbnail pdfDoc={pdfjsDoc} pageNumber={pageIndex + 1} width={FRAME_WIDTH * scale} hidePageNumber className="pointer-events-none" />
      {place && boxes.map((box) => {
        const white = textIsBlack(box.config.fillColor);
        return (
          <div
            key={box.id}
            data-testid="redact-box"
            className={`group absolute flex items-center justify-center overflow-hidden whitespace-nowrap text-[12px] font-bold ${
              white ? 'border border-mark-edge text-black' : 'text-white'
            }`}
            style={{ ...at(box), backgroundColor: box.config.fillColor }}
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
      {drawing && place && (
        <div
          data-testid="redact-drag"
          className="pointer-events-none absolute border-2 border-brand bg-brand/30"
          style={at({ x: Math.min(start.x, current.x), y: Math.min(start.y, current.y), width: Math.abs(current.x - start.x), height: Math.abs(current.y - start.y) })}
        />
      )}
    </div>
  );
}
