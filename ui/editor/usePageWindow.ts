// The viewer's page column as laid out from the real page sizes: which pages
// are mounted (those near the visible area, a few at most), which page is the
// one looked at, and the place kept when a zoom or newly read sizes move the
// pages.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, type RefObject } from 'react';
import type { PDFDocumentProxy } from '../shared/pageRender';
import { scrollParentOf, useScrollSpan } from '../shared/useScrollSpan';
import { itemsInSpan, mountedItems, type Offsets } from '../shared/windowing';
import { usePageSizes, type PageSize } from './usePageSizes';
import { anchorAt, pageInView, pageOffsets, topOfAnchor, type ScrollAnchor } from './viewerMath';

/** Pages drawn at most, besides those in view: each drawn page holds a canvas of its full size. */
export const MOUNTED_PAGES = 8;

/** Where the box's visible top stands in the list, read now rather than at the last scroll event. */
const topInList = (list: Element, box: Element) => box.getBoundingClientRect().top - list.getBoundingClientRect().top;

/** How far beyond the visible area a page counts as in view, and is drawn. */
export const IN_VIEW_MARGIN = 100;

/** How long a scroll to a page follows the page as sizes come in. */
const HEADING_MS = 3000;

export interface PageWindow {
  offsets: Offsets;
  sizes: readonly (PageSize | null)[];
  /** Mounted pages, from 1: first to last - 1. */
  first: number;
  end: number;
  /** Pages in view, from 1: any part within the margin of the visible area; first to last - 1. */
  inView: { first: number; end: number };
  /**
   * The mounted page just below those in view, from 1, drawn ahead of the scroll; 0 when none.
   * Only that one: after a far jump the pages drawn ahead of a view already left kept the
   * worker from the next.
   */
  ahead: number;
  currentPage: number;
  /** Widest page at the zoom, so the column scrolls sideways as far as any page needs. */
  widest: number;
  scrollToPage: (page: number) => void;
}

export function usePageWindow(pdfDoc: PDFDocumentProxy | null, zoom: number, list: RefObject<HTMLElement | null>): PageWindow {
  const [sizes, wantSizes] = usePageSizes(pdfDoc);
  const pageCount = pdfDoc?.numPages ?? 0;
  const offsets = useMemo(() => pageOffsets(sizes, pageCount, zoom), [sizes, pageCount, zoom]);
  const [span, measure] = useScrollSpan(list, [pdfDoc]);

  // Where the view stands, in pages, as of the last layout it was read in.
  const anchor = useRef<{ doc: PDFDocumentProxy | null; offsets: Offsets; at: ScrollAnchor } | null>(null);
  // A page being scrolled to: sizes read on the way move it, and the scroll follows.
  const heading = useRef<{ index: number; until: number; aimedIn: Offsets } | null>(null);
  useLayoutEffect(() => {
    const held = anchor.current;
    const element = list.current;
    const target = heading.current;
    if (target && (performance.now() > target.until || target.index >= offsets.count || Math.abs(offsets.start(target.index) - span.top) < 1)) {
      heading.current = null;
    } else if (target && element) {
      if (target.aimedIn !== offsets) {
        const box = scrollParentOf(element);
        box.scrollTo({ top: box.scrollTop + offsets.start(target.index) - topInList(element, box), behavior: 'smooth' });
        target.aimedIn = offsets;
      }
      anchor.current = null;
      return;
    }
    if (held && element && held.doc === pdfDoc && held.offsets !== offsets) {
      // What the new layout moved the anchored place by; a scroll not yet measured keeps its own distance.
      const shift = topOfAnchor(offsets, held.at) - topOfAnchor(held.offsets, held.at);
      if (Math.abs(shift) >= 0.5) scrollParentOf(element).scrollTop += shift;
      anchor.current = { ...held, offsets };
      measure();
      return;
    }
    // Nothing to keep before the view has been measured.
    anchor.current = span.height > 0 ? { doc: pdfDoc, offsets, at: anchorAt(offsets, span.top) } : null;
  }, [pdfDoc, offsets, span, list, measure]);

  const { first, end } = mountedItems(offsets, span, span.height, MOUNTED_PAGES);
  // The sizes of the mounted pages, read as they are mounted; the layout moves the others when they are.
  useEffect(() => wantSizes(first, end), [wantSizes, first, end, sizes]);
  // From the layout itself, not from how much of a page shows: a sliver of a page, or a small
  // share of one far taller than the view, is in view all the same. Nothing before the view is measured.
  const seen = span.height > 0 ? itemsInSpan(offsets, span.top - IN_VIEW_MARGIN, span.top + span.height + IN_VIEW_MARGIN) : { first: 0, end: 0 };
  const ahead = seen.end > seen.first && seen.end < end ? seen.end + 1 : 0;
  const widest = useMemo(() => sizes.reduce((w, size) => Math.max(w, (size?.width ?? 0) * zoom), 0), [sizes, zoom]);

  const latest = useRef({ offsets });
  latest.current = { offsets };
  const scrollToPage = useCallback(
    (page: number) => {
      const element = list.current;
      const { offsets: now } = latest.current;
      if (!element || !Number.isInteger(page) || page < 1 || page > now.count) return;
      const box = scrollParentOf(element);
      heading.current = { index: page - 1, until: performance.now() + HEADING_MS, aimedIn: now };
      box.scrollTo({ top: box.scrollTop + now.start(page - 1) - topInList(element, box), behavior: 'smooth' });
    },
    [list],
  );

  return {
    offsets,
    sizes,
    first: first + 1,
    end: end + 1,
    inView: { first: seen.first + 1, end: seen.end + 1 },
    ahead,
    currentPage: pageInView(offsets, span),
    widest,
    scrollToPage,
  };
}
