// One page of an opened document as a picture in a card: the page grids,
// previews and small document pictures of the other tools.
import { useRef, useState } from 'react';
import { isRenderCancelled, renderPageInto, type PDFDocumentProxy, type RenderTask } from './pageRender';
import { useGuardedEffect } from './useGuardedEffect';
import { takeRenderTurn } from './renderTurns';
import { useReleasedOnUnmount } from './useReleasedOnUnmount';

export interface PageThumbnailProps {
  pdfDoc: PDFDocumentProxy;
  pageNumber: number;
  /** Layout width at which the page is drawn; the card's size comes from `className`. */
  width?: number;
  className?: string;
  isSelected?: boolean;
  /** Degrees, clockwise. */
  rotation?: number;
  onToggleSelect?: () => void;
  onClick?: () => void;
  hidePageNumber?: boolean;
}

export function PageThumbnail({
  pdfDoc,
  pageNumber,
  width = 200,
  className = '',
  isSelected = false,
  rotation = 0,
  onToggleSelect,
  onClick,
  hidePageNumber = false,
}: PageThumbnailProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  // Set by the first completed render and never cleared: later renders draw over the old picture.
  const [hasRendered, setHasRendered] = useState(false);

  useGuardedEffect(
    (isCurrent) => {
      let task: RenderTask | null = null;
      const turn = takeRenderTurn();
      (async () => {
        await turn.ready;
        if (!isCurrent()) return;
        const page = await pdfDoc.getPage(pageNumber);
        const canvas = canvasRef.current;
        if (!isCurrent() || !canvas) return;
        const viewport = page.getViewport({ scale: width / page.getViewport({ scale: 1 }).width });
        task = renderPageInto(canvas, page, viewport, window.devicePixelRatio || 1);
        await task.promise;
        if (isCurrent()) setHasRendered(true);
      })()
        .catch((error) => {
          if (isCurrent() && !isRenderCancelled(error)) console.error(`Failed to render page ${pageNumber}:`, error);
        })
        .finally(turn.done);
      return () => {
        task?.cancel();
        turn.done();
      };
    },
    [pdfDoc, pageNumber, width],
  );

  useReleasedOnUnmount(pdfDoc, pageNumber, canvasRef);

  const handleCardClick = onClick ?? onToggleSelect;
  // A picture that nothing happens on shows no hover and no hand cursor.
  const interactive = handleCardClick !== undefined;
  return (
    <div
      className={`group flex flex-col items-center ${interactive ? 'cursor-pointer' : ''} ${className}`}
      onClick={handleCardClick}
      data-page-number={pageNumber}
      data-rendered={hasRendered}
    >
      <div
        className={`relative aspect-[1/1.414] w-full overflow-hidden rounded-sm bg-white ${
          isSelected
            ? 'outline outline-2 outline-brand'
            : `border border-gray-300 shadow-sm ${interactive ? 'transition-colors hover:border-brand hover:shadow' : ''}`
        }`}
      >
        {!hasRendered && (
          <div className="absolute inset-0 flex items-center justify-center bg-gray-50 text-xs text-gray-400">Loading...</div>
        )}
        <canvas
          ref={canvasRef}
          className="pointer-events-none absolute inset-0 h-full w-full object-contain transition-transform duration-300 ease-in-out"
          style={{ transform: `rotate(${rotation}deg)`, visibility: hasRendered ? 'visible' : 'hidden' }}
        />
        {onToggleSelect && (
          <button
            type="button"
            aria-label={`Select page ${pageNumber}`}
            aria-pressed={isSelected}
            onClick={(event) => {
              event.stopPropagation();
              onToggleSelect();
            }}
            className={`absolute left-2 top-2 z-10 flex h-5 w-5 items-center justify-center rounded border ${
              isSelected
                ? 'border-brand bg-brand'
                : 'border-gray-300 bg-white/90 opacity-0 hover:border-brand group-hover:opacity-100'
            }`}
          >
            {isSelected && (
              <svg width="12" height="12" viewBox="0 0 12 12" fill="none" aria-hidden="true">
                <path d="M10 3L4.5 8.5L2 6" stroke="white" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
              </svg>
            )}
          </button>
        )}
      </div>
      {!hidePageNumber && <span className="mt-2 text-center text-xs font-medium text-gray-700">Page {pageNumber}</span>}
    </div>
  );
}
