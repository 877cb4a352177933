// The user's items on one page: drawn from the page's data, selected, moved,
// resized, turned, edited and deleted by pointer and keyboard, and made and
// restyled by the palette's events. Changes made while the pointer moves are
// not committed; the end of each gesture commits one undo step.
import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { DRAFT_SHAPE_STROKE } from '../../shared/designTokens';
import { sendEvent } from '../../shared/events';
import { useBusEvent } from '../../shared/useBusEvent';
import type { PageData, ShapeType, UserImage, UserShape, UserText } from '../model/editStore';
import type { PageExtension, PageFrame } from '../model/pageFrame';
import {
  dragChange,
  drawnShapeBox,
  marqueeCatch,
  spanRect,
  startDrag,
  type DragOperation,
  type DragType,
  type ItemKind,
  type PointerSpan,
} from './geometry';
import { ImageItem, ShapeItem, TextItem, type ItemHandlers } from './ItemViews';
import { coverFor } from '../model/pageGeometry';
import { applyTextStyle, deleteStep, newImage, newSampleText, newShape, patchItems, textOverOriginal } from './itemRules';
import { textsWithDraft } from './textDraft';
import { selectAfter, SELECTION_KEY, type SelectionAction } from './selection';
import { ShapeGraphic } from './ShapeGraphic';

type Item = UserText | UserImage | UserShape;

const LIST: Record<ItemKind, 'userTexts' | 'userImages' | 'userShapes'> = {
  text: 'userTexts',
  image: 'userImages',
  shape: 'userShapes',
};

/** The page with one item of a list changed; every other item keeps its identity. */
function withItem(page: PageData, kind: ItemKind, id: number, change: (item: Item) => Item): PageData {
  const list = page[LIST[kind]] as readonly Item[];
  return { ...page, [LIST[kind]]: list.map((item) => (item.id === id ? change(item) : item)) };
}

const unchanged = (page: PageData) => page;

/** The page's size in page units (the page box at zoom 1); 0 x 0 until read. */
export const pageInUnits = (pageBox: { width: number; height: number }, scale: number) => ({
  width: pageBox.width / scale,
  height: pageBox.height / scale,
});

/** The keyboard focus is in a field where Delete and Backspace edit text or a value. */
const focusTakesKeys = () => {
  const active = document.activeElement;
  return active instanceof HTMLTextAreaElement || active instanceof HTMLInputElement;
};

export function usePageItems(frame: PageFrame): PageExtension {
  const { pageNumber, pageData, updatePageData, selection, setSelection, pageBoxRef, scale, textDraft } = frame;
  const update = (updater: (page: PageData) => PageData, commit = false) => updatePageData(pageNumber, updater, commit);
  const select = (action: SelectionAction) => setSelection((current) => selectAfter(current, action));

  const drag = useRef<DragOperation | null>(null);
  const [marquee, setMarquee] = useState<PointerSpan | null>(null);
  const [draft, setDraft] = useState<PointerSpan | null>(null);
  // A page mounted while a shape is armed starts armed, like the pages already shown.
  const [drawingShape, setDrawingShape] = useState<ShapeType | null>(frame.armedShape ?? null);
  // Pointer moves arrive faster than renders: the gestures read the latest values here.
  const live = useRef({ marquee, draft, drawingShape, frame });
  live.current = { marquee, draft, drawingShape, frame };

  const pagePoint = (event: PointerEvent) => {
    const box = pageBoxRef.current!.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  };

  const startItemDrag = (type: DragType, kind: ItemKind, item: Item, event: PointerEvent) => {
    const box = pageBoxRef.current!.getBoundingClientRect();
    drag.current = startDrag(type, kind, item, { x: event.clientX, y: event.clientY }, { x: box.left, y: box.top }, scale);
  };

  const handlersFor = (kind: ItemKind, item: Item): ItemHandlers => {
    const selected = selection[SELECTION_KEY[kind]].includes(item.id);
    return {
      onBodyPress: (event) => {
        // An unselected shape waits for a double-click; a text being edited keeps its presses.
        if (kind === 'shape' && !selected) return;
        if (kind === 'text' && (item as UserText).isEditing) return;
        select({ kind: 'press-item', itemType: kind, id: item.id, toggle: event.ctrlKey || event.metaKey });
        startItemDrag('move', kind, item, event);
      },
      onHandlePress: (type, event) => {
        select({ kind: 'press-handle', itemType: kind, id: item.id });
        startItemDrag(type, kind, item, event);
      },
      onDoubleClick: () => {
        if (kind === 'shape') select({ kind: 'double-click-shape', id: item.id });
        else if (kind === 'text' && !(item as UserText).isEditing) textDraft.open({ text: item as UserText, isNew: false });
      },
    };
  };

  const pageBoxHandlers: PageExtension['pageBoxHandlers'] = {
    onPointerDown: (event) => {
      if (event.button !== 0) return;
      const point = pagePoint(event);
      const span = { startX: point.x, startY: point.y, currentX: point.x, currentY: point.y };
      event.currentTarget.setPointerCapture(event.pointerId);
      if (live.current.drawingShape) {
        setDraft(span);
        return;
      }
      setMarquee(span);
      select({ kind: 'press-page', keep: event.ctrlKey || event.metaKey });
    },
    onPointerMove: (event) => {
      const { draft: shapeDraft, marquee: marqueeRect } = live.current;
      if (shapeDraft) {
        const point = pagePoint(event);
        setDraft({ ...shapeDraft, currentX: point.x, currentY: point.y });
      } else if (drag.current) {
        const op = drag.current;
        if (!event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.setPointerCapture(event.pointerId);
        const change = dragChange(op, event.clientX, event.clientY);
        update((page) => withItem(page, op.itemType, op.id, (item) => ({ ...item, ...change })));
      } else if (marqueeRect) {
        const point = pagePoint(event);
        setMarquee({ ...marqueeRect, currentX: point.x, currentY: point.y });
      }
    },
    onPointerUp: (event) => {
      const { draft: shapeDraft, marquee: marqueeRect, drawingShape: armed, frame: now } = live.current;
      const release = () => {
        if (event.currentTarget.hasPointerCapture(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
      };
      // The release point ends the span: on a busy machine the moves before it may not have
      // been rendered yet, and a drawn shape came out at the size of a click.
      const point = pagePoint(event);
      if (shapeDraft && armed) {
        release();
        const shape = newShape(Date.now(), armed, drawnShapeBox({ ...shapeDraft, currentX: point.x, currentY: point.y }, now.scale));
        update((page) => ({ ...page, userShapes: [...page.userShapes, shape] }), true);
        select({ kind: 'shape-drawn', id: shape.id });
        setDraft(null);
        setDrawingShape(null);
        sendEvent('reset-drawing-shape');
      } else if (drag.current) {
        const op = drag.current;
        drag.current = null;
        // The release point counts even when the moves before it were coalesced away;
        // the whole gesture is one undo step, and a click without a move records none.
        const moved = event.clientX !== op.startX || event.clientY !== op.startY;
        if (moved) {
          const change = dragChange(op, event.clientX, event.clientY);
          update((page) => withItem(page, op.itemType, op.id, (item) => ({ ...item, ...change })), true);
        } else {
          update(unchanged, true);
        }
        release();
      } else if (marqueeRect) {
        setMarquee(null);
        release();
        const caught = marqueeCatch({ ...marqueeRect, currentX: point.x, currentY: point.y }, now.textOverlays, now.pageData.userTexts, now.scale);
        if (caught) select({ kind: 'marquee', ...caught, add: event.ctrlKey || event.metaKey });
      } else if (shapeDraft) {
        // Disarmed while drawing: the draft ends with the release and adds nothing.
        setDraft(null);
        release();
      }
    },
  };

  useKeyboardDelete(frame);
  usePaletteEvents(frame, setDrawingShape);

  const shown = (kind: ItemKind, id: number) => selection[SELECTION_KEY[kind]].includes(id);
  const draftRect = draft && drawingShape ? spanRect(draft) : null;
  const marqueeRect = marquee ? spanRect(marquee) : null;

  const items = (
    <>
      {marqueeRect && (
        <div
          data-marquee
          className="pointer-events-none absolute z-[3] border border-dashed border-brand bg-brand/20"
          style={{ left: marqueeRect.left, top: marqueeRect.top, width: marqueeRect.width, height: marqueeRect.height }}
        />
      )}
      {textsWithDraft(pageData.userTexts, textDraft.draft).map((text) => (
        <TextItem
          key={text.id}
          text={text}
          scale={scale}
          selected={shown('text', text.id)}
          handlers={handlersFor('text', text)}
          onType={textDraft.type}
          onFinish={textDraft.finish}
        />
      ))}
      {pageData.userImages.map((image) => (
        <ImageItem key={image.id} image={image} scale={scale} selected={shown('image', image.id)} handlers={handlersFor('image', image)} />
      ))}
      {pageData.userShapes.map((shape) => (
        <ShapeItem key={shape.id} shape={shape} scale={scale} selected={shown('shape', shape.id)} handlers={handlersFor('shape', shape)} />
      ))}
      {draftRect && drawingShape && (
        <div
          data-shape-draft
          className="pointer-events-none absolute z-[4] opacity-50"
          style={{ left: draftRect.left, top: draftRect.top, width: Math.max(2, draftRect.width), height: Math.max(2, draftRect.height) }}
        >
          <ShapeGraphic
            type={drawingShape}
            width={Math.max(2, draftRect.width)}
            height={Math.max(2, draftRect.height)}
            strokeWidth={2}
            strokeColor={DRAFT_SHAPE_STROKE}
            fillColor="transparent"
          />
        </div>
      )}
    </>
  );

  return { pageBoxHandlers, items };
}

/** Delete and Backspace remove one kind of the page's selection per press. */
function useKeyboardDelete(frame: PageFrame) {
  const latest = useRef(frame);
  latest.current = frame;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.key !== 'Delete' && event.key !== 'Backspace') || focusTakesKeys()) return;
      const { selection, setSelection, updatePageData, pageNumber, textOverlays, hideOriginalText } = latest.current;
      const step = deleteStep(selection);
      if (!step) return;
      event.preventDefault();
      if ('update' in step) updatePageData(pageNumber, step.update, true);
      else hideOriginalText(textOverlays.filter((o) => selection.selectedOverlayIds.includes(o.id)));
      setSelection((current) => selectAfter(current, { kind: 'deleted', list: step.list }));
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

/** What the palette asks of this page: new items, a shape to draw, style patches. */
function usePaletteEvents(frame: PageFrame, setDrawingShape: (type: ShapeType | null) => void) {
  const { pageNumber, pageBox, scale, isActive, updatePageData, setSelection, triggerAddText, textDraft } = frame;
  const update = (updater: (page: PageData) => PageData) => updatePageData(pageNumber, updater, true);
  const select = (action: SelectionAction) => setSelection((current) => selectAfter(current, action));

  // A page editor starts from the counter it is given: earlier raises add nothing.
  // The new text opens as an edit; it joins the page, as one step, when the edit ends.
  const seenAddText = useRef(triggerAddText);
  useEffect(() => {
    if (triggerAddText <= seenAddText.current) return;
    seenAddText.current = triggerAddText;
    if (!isActive) return;
    const text = newSampleText(Date.now(), pageInUnits(pageBox, scale));
    textDraft.open({ text, isNew: true });
    select({ kind: 'text-added', id: text.id });
    // Only a raise of the counter adds a text; the other values are read as they stand.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [triggerAddText]);

  const latest = useRef(frame);
  latest.current = frame;

  useBusEvent('add-image-to-pdf', ({ src }) => {
    if (!isActive) return;
    const picture = new Image();
    picture.onload = () => {
      const { pageBox: box, scale: zoom } = latest.current;
      const image = newImage(Date.now(), src, { width: picture.naturalWidth, height: picture.naturalHeight }, pageInUnits(box, zoom));
      update((page) => ({ ...page, userImages: [...page.userImages, image] }));
      select({ kind: 'image-added', id: image.id });
    };
    picture.src = src;
  });

  useBusEvent('set-drawing-shape', ({ type }) => {
    setDrawingShape(type);
    select({ kind: 'shape-armed' });
  });
  useBusEvent('reset-drawing-shape', () => setDrawingShape(null));

  // Every page acts on its own selection; one event is one step, and a page with nothing selected records nothing.
  useBusEvent('update-text-style', (patch) => {
    const { selection, textOverlays, sampleTextColor, runFont } = frame;
    const chosen = textOverlays.filter((o) => selection.selectedOverlayIds.includes(o.id));
    const now = Date.now();
    const covering = chosen.map((overlay, i) =>
      textOverOriginal(overlay, { id: now + i, color: sampleTextColor(overlay), isEditing: false, isCoveringOriginal: true }, scale, runFont(overlay)),
    );
    const covers = chosen.map((overlay) => coverFor(overlay, scale, true));
    const styled = new Set([...selection.selectedTextIds, ...covering.map((t) => t.id)]);
    const page = pageInUnits(pageBox, scale);
    update((current) => {
      if (!covering.length && !current.userTexts.some((t) => styled.has(t.id))) return current;
      return {
        ...current,
        userTexts: [...current.userTexts, ...covering].map((t) => (styled.has(t.id) ? applyTextStyle(t, patch, page) : t)),
        ...(covers.length && { coverRects: [...(current.coverRects ?? []), ...covers] }),
      };
    });
    if (covering.length) select({ kind: 'covering-texts', ids: covering.map((t) => t.id) });
    // The on-screen colour of small text is a blend with the paper: the finer one completes the step,
    // unless the event chose the colour itself.
    if (patch.color === undefined) {
      chosen.forEach((overlay, i) =>
        void frame.sampleTextColorFiner(overlay).then((color) => color && frame.textDraft.recolor(covering[i].id, covering[i].color!, color)),
      );
    }
  });

  useBusEvent('update-image-style', (patch) =>
    update((page) => {
      const userImages = patchItems(page.userImages, frame.selection.selectedImageIds, patch);
      return userImages === page.userImages ? page : { ...page, userImages };
    }),
  );
  useBusEvent('update-shape-style', (patch) =>
    update((page) => {
      const userShapes = patchItems(page.userShapes, frame.selection.selectedShapeIds, patch);
      return userShapes === page.userShapes ? page : { ...page, userShapes };
    }),
  );
}
