// How finely a page is drawn for recognition: at the resolution of the page's
// own pictures (a scan keeps every pixel it has), never below 200 dpi.

export const MIN_DPI = 200;
/** For pages without pictures (text drawn as outlines): the recogniser's best range. */
export const DEFAULT_DPI = 300;
export const MAX_DPI = 600;
/** Canvas pixels one page may take (4 bytes each). */
export const MAX_PIXELS = 40_000_000;

/** The drawing operations' codes the walk needs (the renderer's OPS table). */
export interface DrawingOps {
  save: number;
  restore: number;
  transform: number;
  paintFormXObjectBegin: number;
  paintFormXObjectEnd: number;
  paintImageXObject: number;
  paintInlineImageXObject: number;
}

export interface OperatorList {
  fnArray: ArrayLike<number>;
  argsArray: ArrayLike<unknown>;
}

type Matrix = [number, number, number, number, number, number];
const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

/** m applied first, then n (PDF's order for "cm": the new matrix times the current one). */
const times = ([a, b, c, d, e, f]: Matrix, [p, q, r, s, t, u]: Matrix): Matrix => [
  a * p + b * r,
  a * q + b * s,
  c * p + d * r,
  c * q + d * s,
  e * p + f * r + t,
  e * q + f * s + u,
];

/**
 * The resolution, in dots per inch of the page, of the picture that covers
 * most of it, from the renderer's list of drawing operations; null when the
 * page draws no picture.
 */
export function pictureResolution({ fnArray, argsArray }: OperatorList, ops: DrawingOps): number | null {
  let current: Matrix = IDENTITY;
  const saved: Matrix[] = [];
  let best: { area: number; dpi: number } | null = null;
  for (let i = 0; i < fnArray.length; i++) {
    const fn = fnArray[i];
    const args = argsArray[i] as unknown[];
    if (fn === ops.save) saved.push(current);
    else if (fn === ops.restore) current = saved.pop() ?? IDENTITY;
    else if (fn === ops.transform) current = times(args as unknown as Matrix, current);
    else if (fn === ops.paintFormXObjectBegin) {
      saved.push(current);
      if (Array.isArray(args[0])) current = times(args[0] as Matrix, current);
    } else if (fn === ops.paintFormXObjectEnd) current = saved.pop() ?? IDENTITY;
    else if (fn === ops.paintImageXObject || fn === ops.paintInlineImageXObject) {
      const [width, height] =
        fn === ops.paintImageXObject ? [args[1], args[2]] : [(args[0] as { width?: number })?.width, (args[0] as { height?: number })?.height];
      if (typeof width !== 'number' || typeof height !== 'number') continue;
      // The picture fills the unit square: its sides on the page are the matrix's columns, in points.
      const across = Math.hypot(current[0], current[1]);
      const down = Math.hypot(current[2], current[3]);
      const area = across * down;
      if (!(area > 0)) continue;
      const dpi = Math.max((width / across) * 72, (height / down) * 72);
      if (!best || area > best.area) best = { area, dpi };
    }
  }
  return best ? best.dpi : null;
}

/**
 * The renderer's scale (pixels per point) for a page of `width` by `height`
 * points whose pictures have `pictureDpi`.
 */
export function recognitionScale(pictureDpi: number | null, width: number, height: number): number {
  const dpi = Math.min(MAX_DPI, Math.max(MIN_DPI, pictureDpi ?? DEFAULT_DPI));
  const scale = dpi / 72;
  const fits = Math.sqrt(MAX_PIXELS / (width * height));
  return Math.min(scale, fits);
}
