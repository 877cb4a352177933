// Points, matrices and rectangles of page space, as content streams use them.
import { Unsupported } from './unsupported';

export type Matrix = [number, number, number, number, number, number];
export type Point = [number, number];
export const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

/** A rectangle in the page's own space. */
export interface PageRect {
  left: number;
  bottom: number;
  right: number;
  top: number;
}

/** m then n (as "m n cm" would leave the matrix). */
export const multiply = (m: Matrix, n: Matrix): Matrix => [
  m[0] * n[0] + m[1] * n[2],
  m[0] * n[1] + m[1] * n[3],
  m[2] * n[0] + m[3] * n[2],
  m[2] * n[1] + m[3] * n[3],
  m[4] * n[0] + m[5] * n[2] + n[4],
  m[4] * n[1] + m[5] * n[3] + n[5],
];

export function invert(m: Matrix): Matrix {
  const det = m[0] * m[3] - m[1] * m[2];
  if (Math.abs(det) < 1e-12) throw new Unsupported('A drawing matrix that cannot be inverted');
  return [m[3] / det, -m[1] / det, -m[2] / det, m[0] / det, (m[2] * m[5] - m[3] * m[4]) / det, (m[1] * m[4] - m[0] * m[5]) / det];
}

export const apply = (m: Matrix, [x, y]: Point): Point => [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];

/** Open rectangles overlap: touching edges do not count. */
export const overlaps = (a: PageRect, b: PageRect) => a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;

export const boundsOf = (points: Point[]): PageRect => ({
  left: Math.min(...points.map((p) => p[0])),
  right: Math.max(...points.map((p) => p[0])),
  bottom: Math.min(...points.map((p) => p[1])),
  top: Math.max(...points.map((p) => p[1])),
});

export const within = (inner: PageRect, outer: PageRect) =>
  inner.left >= outer.left && inner.right <= outer.right && inner.bottom >= outer.bottom && inner.top <= outer.top;

export const pointInside = ([x, y]: Point, r: PageRect) => x > r.left && x < r.right && y > r.bottom && y < r.top;
