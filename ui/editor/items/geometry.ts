// Pointer maths of the page items: what a drag does to an item's box, the
// rectangle of a marquee or a shape being drawn, and what a marquee catches.
// Items are placed in page units (the page box at zoom 1), so they stay on
// what they were placed over at every zoom; marquees and drafts are page-box
// pixels; drags are measured in window coordinates, so that they keep working
// outside the page box, and turned into page units by the zoom of the press.

export type DragType = 'move' | 'rotate' | 'resize-nw' | 'resize-ne' | 'resize-sw' | 'resize-se';
export type ItemKind = 'text' | 'image' | 'shape';

export interface DragOperation {
  id: number;
  type: DragType;
  itemType: ItemKind;
  startX: number;
  startY: number;
  initialX: number;
  initialY: number;
  initialWidth: number;
  initialHeight: number;
  initialRotation: number;
  centerX: number;
  centerY: number;
  /** Page-box pixels per page unit at the press. */
  scale: number;
}

/** A marquee or a shape being drawn: where the press was and where the pointer is. */
export interface PointerSpan {
  startX: number;
  startY: number;
  currentX: number;
  currentY: number;
}
export type MarqueeRect = PointerSpan;
export type ShapeDraft = PointerSpan;

export interface ItemBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** The smallest box a resize leaves, in page units. */
export const MIN_ITEM_SIZE = 20;

/** The box and turn of an item at the press; `origin` is the page box's top-left corner in the window. */
export function startDrag(
  type: DragType,
  itemType: ItemKind,
  item: ItemBox & { id: number; rotation?: number },
  pointer: { x: number; y: number },
  origin: { x: number; y: number },
  scale = 1,
): DragOperation {
  return {
    id: item.id,
    type,
    itemType,
    startX: pointer.x,
    startY: pointer.y,
    initialX: item.x,
    initialY: item.y,
    initialWidth: item.width,
    initialHeight: item.height,
    initialRotation: item.rotation ?? 0,
    centerX: origin.x + (item.x + item.width / 2) * scale,
    centerY: origin.y + (item.y + item.height / 2) * scale,
    scale,
  };
}

const degrees = (radians: number) => (radians * 180) / Math.PI;

/** Whole degrees from 0 to 360 after turning by the pointer's sweep around the centre. */
export function rotationAfter(op: DragOperation, px: number, py: number): number {
  const sweep = degrees(Math.atan2(py - op.centerY, px - op.centerX) - Math.atan2(op.startY - op.centerY, op.startX - op.centerX));
  // `%` keeps the dividend's sign; `+ 0` turns a rounded -0 into 0.
  const turned = Math.round((op.initialRotation + sweep) % 360) + 0;
  return turned < 0 ? turned + 360 : turned;
}

/**
 * What a drag to window point (px, py) changes on the item. Resizing follows the
 * page's axes whatever the turn; the edges opposite the dragged corner stay put.
 */
export function dragChange(op: DragOperation, px: number, py: number): Partial<ItemBox> & { rotation?: number } {
  const dx = (px - op.startX) / op.scale;
  const dy = (py - op.startY) / op.scale;
  if (op.type === 'move') return { x: op.initialX + dx, y: op.initialY + dy };
  if (op.type === 'rotate') return { rotation: rotationAfter(op, px, py) };
  const west = op.type === 'resize-nw' || op.type === 'resize-sw';
  const north = op.type === 'resize-nw' || op.type === 'resize-ne';
  const width = Math.max(MIN_ITEM_SIZE, op.initialWidth + (west ? -dx : dx));
  const height = Math.max(MIN_ITEM_SIZE, op.initialHeight + (north ? -dy : dy));
  return {
    width,
    height,
    ...(west && { x: op.initialX + (op.initialWidth - width) }),
    ...(north && { y: op.initialY + (op.initialHeight - height) }),
  };
}

export function spanRect(span: PointerSpan): Rect {
  return {
    left: Math.min(span.startX, span.currentX),
    top: Math.min(span.startY, span.currentY),
    width: Math.abs(span.currentX - span.startX),
    height: Math.abs(span.currentY - span.startY),
  };
}

// A click, or a drag under 10 px along one axis, still gives a usable shape.
const CLICKED_SHAPE_SIZE = 50;
const MIN_DRAWN_SIZE = 10;

/** The box, in page units, of the shape a draft drawn at `scale` becomes. */
export function drawnShapeBox(draft: ShapeDraft, scale = 1): ItemBox {
  const { left, top, width, height } = spanRect(draft);
  return {
    x: left / scale,
    y: top / scale,
    width: width < MIN_DRAWN_SIZE ? CLICKED_SHAPE_SIZE : width / scale,
    height: height < MIN_DRAWN_SIZE ? CLICKED_SHAPE_SIZE : height / scale,
  };
}

/** Boxes that overlap or only touch along an edge or at a corner. */
export const rectsMeet = (a: Rect, b: Rect) =>
  a.left <= b.left + b.width && b.left <= a.left + a.width && a.top <= b.top + b.height && b.top <= a.top + a.height;

const MARQUEE_MIN = 5;

/**
 * The overlays and texts a released marquee catches, by id, or null when the
 * marquee is too small to count. Texts are judged by their unturned box.
 */
export function marqueeCatch(
  marquee: MarqueeRect,
  overlays: readonly (Rect & { id: number })[],
  texts: readonly (ItemBox & { id: number })[],
  scale = 1,
): { overlayIds: number[]; textIds: number[] } | null {
  const rect = spanRect(marquee);
  if (!(rect.width > MARQUEE_MIN && rect.height > MARQUEE_MIN)) return null;
  const shown = (t: ItemBox): Rect => ({ left: t.x * scale, top: t.y * scale, width: t.width * scale, height: t.height * scale });
  return {
    overlayIds: overlays.filter((o) => rectsMeet(rect, o)).map((o) => o.id),
    textIds: texts.filter((t) => rectsMeet(rect, shown(t))).map((t) => t.id),
  };
}
