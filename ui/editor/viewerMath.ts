// The viewer's zoom steps, where its pages stand in the column, and which page
// is the one being looked at.
import { itemsInSpan, Offsets, type ScrollSpan } from '../shared/windowing';
import type { PageSize } from './usePageSizes';

export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 3;
export const ZOOM_STEP = 0.25;
export const WHEEL_STEP = 0.1;

/** Gives the zoom moved by `delta`, held within the viewer's range. */
export const stepZoom = (zoom: number, delta: number) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom + delta));

export const zoomLabel = (zoom: number) => `${Math.round(zoom * 100)}%`;

// A drawn page's canvas holds at most this many pixels (32 MB): a letter page
// at 200 % on a screen of two device pixels per layout pixel. Finer drawings
// of the few pages kept mounted would take the viewer past its memory bound.
const MAX_PAGE_PIXELS = 1224 * 1584 * 4;

/**
 * How much finer than its layout size a page of `width` x `height` layout
 * pixels is drawn: the screen's pixel ratio, less where that would pass the
 * canvas bound, never coarser than one pixel per layout pixel.
 */
export function pagePixelRatio(width: number, height: number, devicePixelRatio: number): number {
  const ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
  const area = width * height;
  if (area <= 0 || area * ratio * ratio <= MAX_PAGE_PIXELS) return ratio;
  return Math.min(ratio, Math.max(1, Math.sqrt(MAX_PAGE_PIXELS / area)));
}

/** Space between consecutive page boxes: 16 px above and below each. */
export const PAGE_GAP = 32;
/** A page's box while no page size is known. */
export const PLACEHOLDER_BOX = { width: 600, height: 800 };

/**
 * Where each page's holder stands in the column at `zoom`: a page whose size
 * is not read yet is taken as large as page 1, and all as the placeholder box
 * while page 1 is not known either.
 */
export function pageOffsets(sizes: readonly (PageSize | null)[], pageCount: number, zoom: number): Offsets {
  const fallback = sizes[0] ? sizes[0].height * zoom : PLACEHOLDER_BOX.height;
  const heights = new Float64Array(pageCount);
  for (let i = 0; i < pageCount; i++) heights[i] = (sizes[i] ? sizes[i]!.height * zoom : fallback) + PAGE_GAP;
  return new Offsets(heights);
}

/** The page, from 1, that fills most of the visible span; of equal shares the first. */
export function pageInView(offsets: Offsets, span: ScrollSpan): number {
  if (offsets.count === 0) return 1;
  const { first, end } = itemsInSpan(offsets, span.top, span.top + span.height);
  if (end === first) return offsets.indexAt(span.top) + 1;
  let best = first;
  let bestShare = -1;
  for (let i = first; i < end; i++) {
    const share = Math.min(offsets.start(i + 1), span.top + span.height) - Math.max(offsets.start(i), span.top);
    if (share > bestShare + 0.5) {
      best = i;
      bestShare = share;
    }
  }
  return best + 1;
}

/**
 * A place in the column that survives a new layout: a page and how far down
 * it, as a share of its height; above the first page, the pixels above it.
 */
export interface ScrollAnchor {
  index: number;
  fraction: number;
  above: number;
}

export function anchorAt(offsets: Offsets, top: number): ScrollAnchor {
  if (top < 0 || offsets.count === 0) return { index: 0, fraction: 0, above: Math.min(top, 0) };
  const index = offsets.indexAt(top);
  const size = offsets.size(index);
  return { index, fraction: size > 0 ? Math.min((top - offsets.start(index)) / size, 1) : 0, above: 0 };
}

/** The column top that shows `anchor` where it stood, in another layout of the same pages. */
export function topOfAnchor(offsets: Offsets, anchor: ScrollAnchor): number {
  if (offsets.count === 0) return anchor.above;
  const index = Math.min(anchor.index, offsets.count - 1);
  return offsets.start(index) + anchor.fraction * offsets.size(index) + anchor.above;
}

export type ViewerKeyAction = 'undo' | 'redo' | 'zoom-in' | 'zoom-out';

/** The viewer's action for a key press, or null; "Ctrl" is Ctrl or Meta. */
export function viewerKeyAction(key: string, ctrl: boolean, shift: boolean): ViewerKeyAction | null {
  if (!ctrl) return null;
  const k = key.toLowerCase();
  if (k === 'z' && !shift) return 'undo';
  if (k === 'y' || (k === 'z' && shift)) return 'redo';
  if (k === '=' || k === '+') return 'zoom-in';
  if (k === '-') return 'zoom-out';
  return null;
}

/**
 * Whether the viewer acts on a key press aimed at `target`. Undo and redo work
 * from anywhere but a dialog; zoom keys stay with a field that has the focus.
 */
export function viewerTakesKey(action: ViewerKeyAction, target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : null;
  if (element?.closest('[role=dialog]')) return false;
  if (action === 'undo' || action === 'redo') return true;
  return !(element instanceof HTMLTextAreaElement || element instanceof HTMLInputElement || element instanceof HTMLSelectElement);
}
