// Where items laid one below another stand, and which of them a visible span
// meets: long page lists mount only those, with spacers for the rest.

/** Item tops and the list's height for items of the given sizes laid one after another. */
export class Offsets {
  /** `starts[i]` is item i's top; `starts[count]` is the list's height. */
  readonly starts: Float64Array;

  constructor(sizes: ArrayLike<number>) {
    this.starts = new Float64Array(sizes.length + 1);
    for (let i = 0; i < sizes.length; i++) this.starts[i + 1] = this.starts[i] + sizes[i];
  }

  get count(): number {
    return this.starts.length - 1;
  }

  get total(): number {
    return this.starts[this.count];
  }

  start(index: number): number {
    return this.starts[index];
  }

  size(index: number): number {
    return this.starts[index + 1] - this.starts[index];
  }

  /** The item that holds `y`, held within the list; 0 for an empty list. */
  indexAt(y: number): number {
    let low = 0;
    let high = this.count - 1;
    if (high < 0) return 0;
    // The last item whose top is at or above y.
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (this.starts[mid] <= y) low = mid;
      else high = mid - 1;
    }
    return low;
  }
}

/** Items [first, end) that meet the span from `top` to `bottom`; empty for an empty list. */
export function itemsInSpan(offsets: Offsets, top: number, bottom: number): { first: number; end: number } {
  if (offsets.count === 0 || bottom <= 0 || top >= offsets.total) return { first: 0, end: 0 };
  const first = offsets.indexAt(Math.max(top, 0));
  let end = offsets.indexAt(Math.min(bottom, offsets.total)) + 1;
  // An item whose top lies exactly at the bottom edge is not met.
  if (end - 1 > first && offsets.start(end - 1) >= bottom) end--;
  return { first, end };
}

/** The visible part of a scrolling box, in its content's coordinates. */
export interface ScrollSpan {
  top: number;
  height: number;
}

/**
 * The items to mount: those that meet the visible span grown by `overscan` on
 * each side, cut to `cap` nearest the visible ones; the visible items are always kept.
 */
export function mountedItems(offsets: Offsets, span: ScrollSpan, overscan: number, cap: number): { first: number; end: number } {
  const seen = itemsInSpan(offsets, span.top, span.top + span.height);
  const near = itemsInSpan(offsets, span.top - overscan, span.top + span.height + overscan);
  if (near.end - near.first <= cap) return near;
  let { first, end } = seen;
  if (end === first) return near.end - near.first > cap ? { first: near.first, end: near.first + cap } : near;
  // Grow one item at a time below, then above, while the cap allows.
  while (end - first < cap && (end < near.end || first > near.first)) {
    if (end < near.end) end++;
    if (end - first < cap && first > near.first) first--;
  }
  return { first, end };
}
