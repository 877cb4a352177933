// A painted path less what lies under the boxes: each subpath is judged by its
// segments and curves against the boxes (not by its points), and one that
// meets a box is cut there, filled parts as the polygons around the box and
// stroked parts as the lines outside it. Subpaths clear of every box are kept
// as they were written.
import type { Operand, Operation } from './contentStream';
import { apply, boundsOf, invert, overlaps, within, type Matrix, type PageRect, type Point } from './geometry';
import { fillOutside, flattenCurve, shapeMeets, strokeOutside } from './pathCutting';
import { Unsupported } from './unsupported';

type Segment = { to: Point; controls?: [Point, Point] };

interface Subpath {
  ops: Operation[];
  start: Point;
  segments: Segment[];
  closed: boolean;
}

const FILLS = new Set(['f', 'F', 'f*']);
const STROKES = new Set(['S', 's']);
const BOTH = new Set(['B', 'B*', 'b', 'b*']);
const CLOSING = new Set(['s', 'b', 'b*']);

const num = (operand: Operand | undefined): number => {
  if (typeof operand !== 'number' || !Number.isFinite(operand)) throw new Unsupported('An operand that is not a number');
  return operand;
};

/** The construction's subpaths in the drawing's own space. */
function subpathsOf(construction: Operation[]): Subpath[] {
  const subpaths: Subpath[] = [];
  let current: Subpath | null = null;
  let last: Point = [0, 0];
  for (const op of construction) {
    const values = op.operands.map(num);
    if (op.operator === 're') {
      const [x, y, w, h] = values;
      subpaths.push({ ops: [op], start: [x, y], segments: [{ to: [x + w, y] }, { to: [x + w, y + h] }, { to: [x, y + h] }], closed: true });
      current = null;
      last = [x, y];
      continue;
    }
    if (op.operator === 'm' || !current || current.closed) {
      const start: Point = op.operator === 'm' ? [values[0], values[1]] : last;
      // A subpath that goes on from where the last one closed starts there.
      current = { ops: op.operator === 'm' ? [] : [{ operator: 'm', operands: [...start] }], start, segments: [], closed: false };
      subpaths.push(current);
    }
    current.ops.push(op);
    switch (op.operator) {
      case 'm':
        last = current.start;
        break;
      case 'h':
        current.closed = true;
        last = current.start;
        break;
      case 'l':
        last = [values[0], values[1]];
        current.segments.push({ to: last });
        break;
      case 'c':
        current.segments.push({ to: [values[4], values[5]], controls: [[values[0], values[1]], [values[2], values[3]]] });
        last = [values[4], values[5]];
        break;
      case 'v':
        current.segments.push({ to: [values[2], values[3]], controls: [last, [values[0], values[1]]] });
        last = [values[2], values[3]];
        break;
      case 'y':
        current.segments.push({ to: [values[2], values[3]], controls: [[values[0], values[1]], [values[2], values[3]]] });
        last = [values[2], values[3]];
        break;
      default:
        throw new Unsupported(`A path operator out of place: ${op.operator}`);
    }
  }
  return subpaths;
}

/** Every point that shapes the subpath, on the page: its hull holds the subpath. */
const controlPoints = (subpath: Subpath, ctm: Matrix): Point[] =>
  [subpath.start, ...subpath.segments.flatMap((s) => (s.controls ? [...s.controls, s.to] : [s.to]))].map((p) => apply(ctm, p));

/** The subpath on the page as the polyline it is drawn by. */
function flattened(subpath: Subpath, ctm: Matrix): Point[] {
  let last = apply(ctm, subpath.start);
  const points = [last];
  for (const { to, controls } of subpath.segments) {
    const end = apply(ctm, to);
    if (controls) points.push(...flattenCurve(last, apply(ctm, controls[0]), apply(ctm, controls[1]), end));
    else points.push(end);
    last = end;
  }
  return points;
}

/** The bounds on the page of what the construction outlines, or null when it outlines nothing. */
export function pathBounds(construction: Operation[], ctm: Matrix): PageRect | null {
  const points = subpathsOf(construction.filter((op) => op.operator !== 'W' && op.operator !== 'W*')).flatMap((s) => controlPoints(s, ctm));
  return points.length > 0 ? boundsOf(points) : null;
}

/**
 * The path construction with what lies under the boxes taken out, followed by
 * the paint operations that draw it, or null when nothing of it lies under a
 * box. An empty list: all of it did.
 */
export function redactPath(construction: Operation[], paint: string, ctm: Matrix, rects: PageRect[]): Operation[] | null {
  // A path that paints nothing (a clip, or nothing at all) is kept as it is.
  if (!FILLS.has(paint) && !STROKES.has(paint) && !BOTH.has(paint)) return null;
  const filled = !STROKES.has(paint);
  const stroked = !FILLS.has(paint);
  const subpaths = subpathsOf(construction);
  const kept: Operation[] = [];
  const fills: Point[][] = [];
  const strokes: Point[][] = [];
  let touched = false;
  let lastKept = false;
  subpaths.forEach((subpath, i) => {
    const closed = subpath.closed || (i === subpaths.length - 1 && CLOSING.has(paint));
    const bounds = boundsOf(controlPoints(subpath, ctm));
    const near = rects.filter((rect) => overlaps(rect, bounds));
    const points = near.length > 0 ? flattened(subpath, ctm) : [];
    if (!near.some((rect) => shapeMeets(points, filled, closed, rect))) {
      kept.push(...subpath.ops);
      lastKept = i === subpaths.length - 1;
      return;
    }
    touched = true;
    if (near.some((rect) => within(bounds, rect))) return;
    if (filled) {
      let pieces = [points];
      for (const rect of near) pieces = pieces.flatMap((piece) => fillOutside(piece, rect));
      fills.push(...pieces);
    }
    if (stroked) strokes.push(...strokeOutside(points, closed, near));
  });
  if (!touched) return null;
  const back = invert(ctm);
  const outline = (lines: Point[][], close: boolean): Operation[] =>
    lines.flatMap((line) => [
      ...line.map((point, i) => ({ operator: i === 0 ? 'm' : 'l', operands: apply(back, point) })),
      ...(close ? [{ operator: 'h', operands: [] }] : []),
    ]);
  const evenOdd = paint.endsWith('*');
  const out: Operation[] = [];
  const paintWith = (operations: Operation[], operator: string) => {
    if (operations.length > 0) out.push(...operations, { operator, operands: [] });
  };
  // Cut pieces first and kept subpaths last, so a closing paint still closes the subpath it closed.
  if (filled) paintWith([...outline(fills, true), ...kept], evenOdd ? 'f*' : 'f');
  if (stroked) paintWith([...outline(strokes, false), ...kept], lastKept && CLOSING.has(paint) ? 's' : 'S');
  return out;
}
