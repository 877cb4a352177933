// One page of "Edit PDF" and "Search": the page drawn by PDF.js once it has been
// seen, invisible boxes over its own text, white covers over hidden text and
// the marks of the current search. The page's items come from extensions.
import { Loader2 } from 'lucide-react';
import { memo, startTransition, useCallback, useEffect, useMemo, useRef, useState, type HTMLAttributes, type MouseEvent } from 'react';
import { backingSize, isRenderCancelled, renderPageInto, type PDFDocumentProxy, type RenderTask } from '../shared/pageRender';
import { useOnAnotherDocument } from '../shared/documentRenewal';
import { useGuardedEffect } from '../shared/useGuardedEffect';
import { pagePixelRatio, PLACEHOLDER_BOX } from './viewerMath';
import { useReleasedOnUnmount } from '../shared/useReleasedOnUnmount';
import { getPageInTurn, holdBackgroundReads, whenNoPageDraws } from './pageQueue';
import { textOverOriginal } from './items/itemRules';
import { useTextDraft } from './items/textDraft';
import {
  buildTextOverlays,
  coverFor,
  darkestInkColor,
  findSearchHighlights,
  hasSearchQuery,
  sampleArea,
  shownOverlays,
  type Box,
  type SearchHighlight,
  type TextOverlay,
} from './model/pageGeometry';
import { PAGE_EXTENSIONS } from './pageExtensions';
import { NO_SELECTION, type PageEditorProps, type PageExtension, type PageFrame, type PageSelection } from './model/pageFrame';
import { sampleInkFiner } from './inkColor';
import { measureRunFont } from './runFontOnPage';

export type { PageEditorProps } from './model/pageFrame';

type TextContent = Awaited<ReturnType<Awaited<ReturnType<PDFDocumentProxy['getPage']>>['getTextContent']>>;

const NO_OVERLAYS: { scale: number; overlays: TextOverlay[] } = { scale: 0, overlays: [] };

/** The page's text content, fetched once per page editor and page; a failure is not kept. */
function useTextContent(pdfDoc: PDFDocumentProxy, pageNumber: number) {
  const held = useMemo(() => ({ promise: null as Promise<TextContent> | null }), [pdfDoc, pageNumber]);
  return useCallback(() => {
    if (held.promise) return held.promise;
    const promise = pdfDoc.getPage(pageNumber).then((page) => page.getTextContent());
    held.promise = promise;
    promise.catch(() => {
      if (held.promise === promise) held.promise = null;
    });
    return promise;
  }, [held, pdfDoc, pageNumber]);
}

function PageEditorFrame(props: PageEditorProps) {
  const { pdfDoc, pageNumber, scale, searchConfig, updatePageData, holdPending, amendPageData, pageData } = props;
  const pageBoxRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  // The page as last drawn: its fonts tell how original text is set.
  const drawnPage = useRef<Awaited<ReturnType<PDFDocumentProxy['getPage']>> | null>(null);
  // The document that page is of: the text's boxes are read from the same one, whose font names they carry.
  const [drawnDoc, setDrawnDoc] = useState<PDFDocumentProxy | null>(null);
  const [pageBox, setPageBox] = useState({ width: 0, height: 0 });
  // The zoom the box was last read at: until it is read at this one, the viewer's size stands in.
  const [boxScale, setBoxScale] = useState(0);
  const [wasSeen, setWasSeen] = useState(false);
  // A page coming into view is drawn from this render on, not one render later.
  const { inView, drawAhead = false } = props;
  const isVisible = wasSeen || inView;
  // Drawn ahead of the scroll once asked, while no page in view is being drawn.
  const [wasAhead, setWasAhead] = useState(false);
  const isDrawn = isVisible || drawAhead || wasAhead;
  // The zoom the canvas was last drawn at: a page drawn at another zoom counts as not drawn
  // from the render that changes the zoom, before any effect has run.
  const [drawnScale, setDrawnScale] = useState<number | null>(null);
  const isRendered = drawnScale === scale;
  const [renderCount, setRenderCount] = useState(0);
  // The drawn canvas's layout size: its backing size over the pixel ratio it was
  // drawn at, so that no fraction of a pixel stretches the picture.
  const [canvasBox, setCanvasBox] = useState<{ width: number; height: number; ratio: number } | null>(null);
  // Boxes built at another zoom stand where the text no longer is: only those of this zoom show.
  const [builtOverlays, setTextOverlays] = useState<{ scale: number; overlays: TextOverlay[] }>(NO_OVERLAYS);
  const runOverlays = builtOverlays.scale === scale ? builtOverlays.overlays : NO_OVERLAYS.overlays;
  const [highlights, setHighlights] = useState<SearchHighlight[]>([]);
  const [selection, setSelection] = useState<PageSelection>(NO_SELECTION);
  const textContent = useTextContent(pdfDoc, pageNumber);
  const textDraft = useTextDraft(pageNumber, updatePageData, holdPending, amendPageData);
  // Covers are edits, in page units: they stay over their runs at every zoom and go with undo.
  const storedCovers = pageData.coverRects;
  const coverRects = useMemo(
    () => (textDraft.draft?.cover ? [...(storedCovers ?? []), textDraft.draft.cover] : storedCovers ?? []),
    [storedCovers, textDraft.draft],
  );
  const textOverlays = useMemo(() => shownOverlays(runOverlays, coverRects), [runOverlays, coverRects]);

  // Another page, document or zoom is not drawn yet; a page drawn ahead that comes into view is,
  // and so is a page of the same file opened afresh.
  useOnAnotherDocument(pdfDoc, () => setDrawnScale(null));
  useEffect(() => setDrawnScale(null), [pageNumber, scale]);
  // Page size, on every page whether seen or not: the column's layout needs it.
  // Pages not yet seen wait their turn, so the pages in view are drawn first.
  useGuardedEffect(
    (isCurrent) => {
      (isVisible ? pdfDoc.getPage(pageNumber) : getPageInTurn(pdfDoc, pageNumber, isCurrent))
        .then((page) => {
          if (!isCurrent()) return;
          const { width, height } = page.getViewport({ scale });
          const resize = () => {
            setPageBox((box) => (box.width === width && box.height === height ? box : { width, height }));
            setBoxScale(scale);
          };
          if (isVisible) resize();
          else startTransition(resize);
        })
        .catch((error) => isCurrent() && console.error(`Failed to load page ${pageNumber}:`, error));
    },
    [pdfDoc, pageNumber, scale, isVisible],
  );

  // The boxes over original text, once the page is drawn (they show only then); rebuilt at each
  // zoom. Asked for earlier, the text would be read in the worker beside the page's drawing
  // instructions, and the page would show later.
  useGuardedEffect(
    (isCurrent) => {
      if (!isVisible || !isRendered || drawnDoc !== pdfDoc) return;
      Promise.all([pdfDoc.getPage(pageNumber), textContent()])
        .then(([page, content]) => {
          if (!isCurrent()) return;
          const viewport = page.getViewport({ scale });
          setTextOverlays({ scale, overlays: buildTextOverlays(content.items, content.styles, viewport) });
        })
        .catch((error) => isCurrent() && console.error(`Failed to read the text of page ${pageNumber}:`, error));
    },
    [pdfDoc, pageNumber, scale, isVisible, isRendered, drawnDoc, textContent],
  );

  // Drawn from a document since opened afresh: the page takes its fonts and text from the fresh one
  // without drawing again, once it is in view (the pages on screen before the old one is destroyed).
  // The mounted pages out of view would each read their drawing instructions ahead of the next page
  // asked for, in a worker that starts cold.
  useGuardedEffect(
    (isCurrent) => {
      if (!isRendered || !inView || !drawnDoc || drawnDoc === pdfDoc) return;
      const work = (async () => {
        const page = await pdfDoc.getPage(pageNumber);
        await Promise.all([page.getOperatorList(), textContent()]);
        if (!isCurrent()) return;
        drawnPage.current = page;
        setDrawnDoc(pdfDoc);
      })();
      holdBackgroundReads(pdfDoc, work, false);
      work.catch((error) => isCurrent() && console.error(`Failed to read page ${pageNumber} again:`, error));
    },
    [isRendered, inView, drawnDoc, pdfDoc, pageNumber, textContent],
  );

  // Seen once is seen for good.
  useEffect(() => {
    if (inView) setWasSeen(true);
  }, [inView]);
  useEffect(() => {
    if (drawAhead) setWasAhead(true);
  }, [drawAhead]);

  // The drawing takes its size from the page itself, so it starts without waiting for the box's
  // size to be read into the layout, and a box read meanwhile does not start it again.
  useGuardedEffect(
    (isCurrent) => {
      const canvas = canvasRef.current;
      if (!isDrawn || isRendered || !canvas) return;
      let task: RenderTask | null = null;
      const draw = async () => {
        const page = await pdfDoc.getPage(pageNumber);
        if (!isCurrent()) return;
        const viewport = page.getViewport({ scale });
        const ratio = pagePixelRatio(viewport.width, viewport.height, window.devicePixelRatio || 1);
        task = renderPageInto(canvas, page, viewport, ratio);
        await task.promise;
        if (!isCurrent()) return;
        drawnPage.current = page;
        setDrawnDoc(pdfDoc);
        const backing = backingSize(viewport, ratio);
        setCanvasBox({ width: backing.width / ratio, height: backing.height / ratio, ratio });
        setDrawnScale(scale);
        setRenderCount((count) => count + 1);
      };
      // Held from the start, so that a page drawn ahead in the same render waits for this one.
      const held = () => {
        const work = draw();
        holdBackgroundReads(pdfDoc, work);
        return work;
      };
      const drawing = isVisible ? held() : whenNoPageDraws(pdfDoc).then(() => (isCurrent() ? held() : undefined));
      drawing.catch((error) => {
        if (isCurrent() && !isRenderCancelled(error)) console.error(`Failed to render page ${pageNumber}:`, error);
      });
      return () => task?.cancel();
    },
    [isDrawn, isRendered, pdfDoc, pageNumber, scale],
  );

  useGuardedEffect(
    (isCurrent) => {
      if (!hasSearchQuery(searchConfig)) {
        setHighlights([]);
        return;
      }
      Promise.all([pdfDoc.getPage(pageNumber), textContent()])
        .then(([page, content]) => {
          if (isCurrent()) setHighlights(findSearchHighlights(content.items, searchConfig, page.getViewport({ scale }), scale));
        })
        .catch((error) => isCurrent() && console.error('Error fetching highlights:', error));
    },
    [searchConfig, pdfDoc, pageNumber, scale, textContent],
  );

  const sampleTextColor = useCallback((box: Box): string => {
    const canvas = canvasRef.current;
    const context = canvas?.getContext('2d');
    if (!canvas || !context) return '#000000';
    // The box is in layout pixels; the canvas may be drawn finer.
    const ratio = canvasBox?.ratio ?? 1;
    const area = sampleArea(
      { left: box.left * ratio, top: box.top * ratio, width: box.width * ratio, height: box.height * ratio },
      canvas.width,
      canvas.height,
    );
    if (!area) return '#000000';
    try {
      return darkestInkColor(context.getImageData(area.x, area.y, area.width, area.height));
    } catch (error) {
      console.error('Color sampling error:', error);
      return '#000000';
    }
  }, [canvasBox]);

  const hideOriginalText = (overlays: readonly TextOverlay[]) => {
    if (!overlays.length) return;
    const covers = overlays.map((overlay) => coverFor(overlay, scale));
    updatePageData(pageNumber, (page) => ({ ...page, coverRects: [...(page.coverRects ?? []), ...covers] }), true);
  };

  const onOverlayClick = (overlay: TextOverlay, event: MouseEvent) => {
    if (event.ctrlKey || event.metaKey) {
      setSelection((s) => ({
        ...s,
        selectedOverlayIds: s.selectedOverlayIds.includes(overlay.id)
          ? s.selectedOverlayIds.filter((id) => id !== overlay.id)
          : [...s.selectedOverlayIds, overlay.id],
      }));
    } else {
      setSelection((s) => ({ ...s, selectedOverlayIds: [overlay.id], selectedTextIds: [] }));
    }
  };

  const runFont = (overlay: TextOverlay) => measureRunFont(drawnPage.current, overlay);
  const sampleTextColorFiner = async (box: Box) => (drawnPage.current ? sampleInkFiner(drawnPage.current, scale, box) : null);

  // Writing over original text: hide it and open a text of the same words, font and colour in its place.
  // The cover and the text join the page together when the edit ends.
  const rewriteOriginalText = (overlay: TextOverlay) => {
    const text = textOverOriginal(
      overlay,
      { id: Date.now(), color: sampleTextColor(overlay), isEditing: true, isCoveringOriginal: false },
      scale,
      runFont(overlay),
    );
    textDraft.open({ text, isNew: true, cover: coverFor(overlay, scale) });
    setSelection((s) => ({ ...s, selectedTextIds: [text.id], selectedOverlayIds: [] }));
    void sampleTextColorFiner(overlay).then((color) => color && textDraft.recolor(text.id, text.color!, color));
  };

  const frame: PageFrame = {
    ...props,
    pageBox,
    pageBoxRef,
    isRendered,
    textOverlays,
    selection,
    setSelection,
    hideOriginalText,
    sampleTextColor,
    sampleTextColorFiner,
    runFont,
    textDraft,
  };
  // A fixed list: the same hooks run in the same order on every render.
  const extensions = PAGE_EXTENSIONS.map((useExtension) => useExtension(frame));
  const { knownSize } = props;
  const shown =
    pageBox.width && boxScale === scale
      ? pageBox
      : knownSize
        ? { width: knownSize.width * scale, height: knownSize.height * scale }
        : pageBox.width
          ? pageBox
          : PLACEHOLDER_BOX;
  useReleasedOnUnmount(pdfDoc, pageNumber, canvasRef);

  return (
    <div
      ref={pageBoxRef}
      {...composeHandlers(extensions)}
      className="relative my-4 shrink-0 bg-white shadow-md"
      style={{ width: shown.width, height: shown.height, touchAction: 'none' }}
      data-page-box={pageNumber}
      data-rendered={isRendered}
      data-render-count={renderCount}
      data-user-texts={props.pageData.userTexts.length}
    >
      {!isRendered && (
        <div className="absolute inset-0 flex items-center justify-center bg-gray-100/50">
          {/* A spinner on each of a thousand unseen pages would keep the page busy animating them. */}
          {isVisible && <Loader2 className="h-8 w-8 animate-spin text-brand" aria-label="Loading page" />}
        </div>
      )}
      {/* Made on first sight: a thousand idle canvases would each weigh on every frame. */}
      {isDrawn && (
        <canvas
          ref={canvasRef}
          className="absolute left-0 top-0 transition-opacity duration-300"
          style={{ opacity: isRendered ? 1 : 0, width: canvasBox?.width ?? '100%', height: canvasBox?.height ?? '100%' }}
        />
      )}
      {isRendered && (
        <>
          <div className="pointer-events-none absolute inset-0" data-layer="highlights">
            {highlights.map((h, i) => (
              <div
                key={i}
                className="absolute bg-search-hit opacity-50 mix-blend-multiply"
                style={{ left: h.x, top: h.y, width: h.w, height: h.h }}
                data-highlight
              />
            ))}
          </div>
          <div className="pointer-events-none absolute inset-0" data-layer="items">
            {coverRects.map((c, i) => (
              <div
                key={`cover-${c.id}-${i}`}
                className="absolute z-[1] bg-white"
                style={{ left: c.left * scale, top: c.top * scale, width: c.width * scale, height: c.height * scale }}
                data-cover={c.id}
              />
            ))}
            {textOverlays.map((overlay) => (
              <OriginalTextBox
                key={overlay.id}
                overlay={overlay}
                selected={selection.selectedOverlayIds.includes(overlay.id)}
                onPointerDown={(event) => event.button === 0 && event.stopPropagation()}
                onClick={(event) => onOverlayClick(overlay, event)}
                onDoubleClick={() => rewriteOriginalText(overlay)}
              />
            ))}
            {extensions.map((extension, i) => (
              <ExtensionItems key={i}>{extension.items}</ExtensionItems>
            ))}
          </div>
        </>
      )}
    </div>
  );
}

const ExtensionItems = ({ children }: { children: PageExtension['items'] }) => <>{children}</>;

function OriginalTextBox({
  overlay,
  selected,
  ...handlers
}: { overlay: TextOverlay; selected: boolean } & Pick<HTMLAttributes<HTMLDivElement>, 'onPointerDown' | 'onClick' | 'onDoubleClick'>) {
  return (
    <div
      {...handlers}
      className={`pointer-events-auto absolute border ${
        selected ? 'z-[2] border-brand bg-brand/10' : 'z-0 border-transparent hover:border-gray-400 hover:bg-gray-400/10'
      }`}
      style={{ left: overlay.left, top: overlay.top, width: overlay.width, height: overlay.height }}
      data-overlay={overlay.id}
    >
      {selected &&
        ['-left-1 -top-1', '-right-1 -top-1', '-bottom-1 -left-1', '-bottom-1 -right-1'].map((corner) => (
          <span key={corner} className={`absolute ${corner} h-2 w-2 border border-brand bg-white`} />
        ))}
    </div>
  );
}

type Handlers = NonNullable<PageExtension['pageBoxHandlers']>;

/** Several extensions may handle the same event on the page box: each runs, in list order. */
function composeHandlers(extensions: PageExtension[]): Handlers {
  const composed: Record<string, unknown> = {};
  for (const { pageBoxHandlers } of extensions) {
    for (const [name, handler] of Object.entries(pageBoxHandlers ?? {})) {
      const before = composed[name];
      composed[name] =
        typeof before === 'function' && typeof handler === 'function'
          ? (...args: unknown[]) => (before(...args), handler(...args))
          : handler;
    }
  }
  return composed as Handlers;
}

/** Redrawn only when its own inputs change; an edit elsewhere keeps this page's `pageData`. */
export const PageEditor = memo(PageEditorFrame);
