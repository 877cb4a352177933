// The viewer's zoom steps and its estimate of the page being looked at.

export const MIN_ZOOM = 0.5;
export const MAX_ZOOM = 3;
export const ZOOM_STEP = 0.25;
export const WHEEL_STEP = 0.1;

/** Gives the zoom moved by `delta`, held within the viewer's range. */
export const stepZoom = (zoom: number, delta: number) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom + delta));

export const zoomLabel = (zoom: number) => `${Math.round(zoom * 100)}%`;

/** Every page is taken as 800 x zoom pixels high with 32 px between pages, whatever its real size. */
export function estimateCurrentPage(scrollTop: number, zoom: number, pageCount: number): number {
  const page = Math.floor(scrollTop / (800 * zoom + 32)) + 1;
  return Math.min(Math.max(page, 1), Math.max(pageCount, 1));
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
