// Shapes against boxes, in page space: whether a line, a curve or a filled
// outline meets a box, and what of it lies outside the box. Curves are judged
// and cut as the fine polylines viewers draw them by.
import type { PageRect, Point } from './geometry';

/** Flattening tolerance in points: far below what a page shows. */
const TOLERANCE = 0.05;
const MAX_CURVE_STEPS = 256;

/** The points of a cubic curve from p0 after p0 itself, close enough to draw it by. */
export function flattenCurve(p0: Point, p1: Point, p2: Point, p3: Point): Point[] {
  // The control polygon's bend bounds how far the curve leaves its chords.
  const bend = Math.max(
    Math.hypot(p0[0] - 2 * p1[0] + p2[0], p0[1] - 2 * p1[1] + p2[1]),
    Math.hypot(p1[0] - 2 * p2[0] + p3[0], p1[1] - 2 * p2[1] + p3[1]),
  );
  const steps = Math.min(MAX_CURVE_STEPS, Math.max(1, Math.ceil(Math.sqrt((3 * bend) / (4 * TOLERANCE)))));
  const out: Point[] = [];
  for (let i = 1; i <= steps; i++) {
    const t = i / steps;
    const s = 1 - t;
    const [a, b, c, d] = [s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t];
    out.push([a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]]);
  }
  return out;
}

/** The part of the segment p-q inside the open rectangle as parameters [t0, t1], or null when it stays outside. */
function insideSpan(p: Point, q: Point, rect: PageRect): [number, number] | null {
  const [dx, dy] = [q[0] - p[0], q[1] - p[1]];
  let [t0, t1] = [0, 1];
  const edges: Array<[number, number]> = [
    [-dx, p[0] - rect.left],
    [dx, rect.right - p[0]],
    [-dy, p[1] - rect.bottom],
    [dy, rect.top - p[1]],
  ];
  for (const [pk, qk] of edges) {
    if (pk === 0) {
      if (qk <= 0) return null;
      continue;
    }
    const t = qk / pk;
    if (pk < 0) t0 = Math.max(t0, t);
    else t1 = Math.min(t1, t);
  }
  return t0 < t1 ? [t0, t1] : null;
}

/** Whether the segment p-q passes through the inside of the rectangle (running along an edge does not count). */
export const segmentMeets = (p: Point, q: Point, rect: PageRect) => insideSpan(p, q, rect) !== null;

/** The parts of the segment p-q outside the rectangle. */
export function segmentOutside(p: Point, q: Point, rect: PageRect): Array<[Point, Point]> {
  const span = insideSpan(p, q, rect);
  if (!span) return [[p, q]];
  const at = (t: number): Point => [p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t];
  const out: Array<[Point, Point]> = [];
  if (span[0] > 0) out.push([p, at(span[0])]);
  if (span[1] < 1) out.push([at(span[1]), q]);
  return out;
}

/** The segments of a polyline, its closing one included when it is closed. */
export function segmentsOf(points: Point[], closed: boolean): Array<[Point, Point]> {
  const segments: Array<[Point, Point]> = [];
  for (let i = 0; i + 1 < points.length; i++) segments.push([points[i], points[i + 1]]);
  if (closed && points.length > 2) segments.push([points[points.length - 1], points[0]]);
  return segments;
}

/** How many times the closed polygon winds around the point. */
export function windingAt([x, y]: Point, polygon: Point[]): number {
  let winding = 0;
  for (let i = 0; i < polygon.length; i++) {
    const [a, b] = [polygon[i], polygon[(i + 1) % polygon.length]];
    const cross = (b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1]);
    if (a[1] <= y && b[1] > y && cross > 0) winding++;
    else if (a[1] > y && b[1] <= y && cross < 0) winding--;
  }
  return winding;
}

/**
 * Whether a polyline, filled (closed) or stroked, meets the inside of the
 * rectangle: one of its segments passes through it, or, filled, it encloses
 * the rectangle whole.
 */
export function shapeMeets(points: Point[], filled: boolean, closed: boolean, rect: PageRect): boolean {
  if (points.length === 1) return false;
  if (segmentsOf(points, filled || closed).some(([p, q]) => segmentMeets(p, q, rect))) return true;
  // No edge enters the rectangle: it lies wholly inside the shape or wholly outside.
  return filled && windingAt([(rect.left + rect.right) / 2, (rect.bottom + rect.top) / 2], points) !== 0;
}

/** The polygon clipped to a rectangle (Sutherland-Hodgman); winding numbers inside the rectangle are kept. */
function clipTo(polygon: Point[], rect: PageRect): Point[] {
  const sides: Array<[(p: Point) => number, number]> = [
    [(p) => p[0] - rect.left, 0],
    [(p) => rect.right - p[0], 0],
    [(p) => p[1] - rect.bottom, 1],
    [(p) => rect.top - p[1], 1],
  ];
  let out = polygon;
  for (const [distance] of sides) {
    const input = out;
    out = [];
    for (let i = 0; i < input.length; i++) {
      const [a, b] = [input[i], input[(i + 1) % input.length]];
      const [da, db] = [distance(a), distance(b)];
      if (da >= 0) out.push(a);
      if ((da >= 0) !== (db >= 0)) {
        const t = da / (da - db);
        out.push([a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t]);
      }
    }
    if (out.length === 0) return out;
  }
  return out;
}

const area = (polygon: Point[]) => {
  let sum = 0;
  for (let i = 0; i < polygon.length; i++) {
    const [a, b] = [polygon[i], polygon[(i + 1) % polygon.length]];
    sum += a[0] * b[1] - b[0] * a[1];
  }
  return sum / 2;
};

/**
 * The filled polygon less the rectangle: its parts in the four bands around
 * the rectangle (left, right, below, above), which do not overlap, so any
 * fill rule fills the same area outside the rectangle as before.
 */
export function fillOutside(polygon: Point[], rect: PageRect): Point[][] {
  const xs = polygon.map((p) => p[0]);
  const ys = polygon.map((p) => p[1]);
  const [left, right, bottom, top] = [Math.min(...xs) - 1, Math.max(...xs) + 1, Math.min(...ys) - 1, Math.max(...ys) + 1];
  const bands: PageRect[] = [
    { left, right: rect.left, bottom, top },
    { left: rect.right, right, bottom, top },
    { left: rect.left, right: rect.right, bottom, top: rect.bottom },
    { left: rect.left, right: rect.right, bottom: rect.top, top },
  ];
  return bands
    .filter((band) => band.left < band.right && band.bottom < band.top)
    .map((band) => clipTo(polygon, band))
    .filter((piece) => piece.length > 2 && Math.abs(area(piece)) > 1e-9);
}

/** A stroked polyline less the rectangles, as polylines; pieces that meet stay one line, so their corners keep their joins. */
export function strokeOutside(points: Point[], closed: boolean, rects: PageRect[]): Point[][] {
  const pieces: Array<[Point, Point]> = [];
  for (const segment of segmentsOf(points, closed)) {
    let parts = [segment];
    for (const rect of rects) parts = parts.flatMap(([p, q]) => segmentOutside(p, q, rect));
    pieces.push(...parts);
  }
  const same = (p: Point, q: Point) => Math.abs(p[0] - q[0]) < 1e-9 && Math.abs(p[1] - q[1]) < 1e-9;
  const chains: Point[][] = [];
  for (const [p, q] of pieces) {
    const chain = chains[chains.length - 1];
    if (chain && same(chain[chain.length - 1], p)) chain.push(q);
    else chains.push([p, q]);
  }
  if (closed && chains.length > 1 && same(chains[chains.length - 1].at(-1)!, chains[0][0])) chains[0] = [...chains.pop()!, ...chains[0].slice(1)];
  return chains;
}
