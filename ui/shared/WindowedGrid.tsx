// A page grid that mounts only the rows near its scrolling box's visible area;
// padding stands in for the rows above and below, so the scroll bar stays
// true. Cards must all be the same height; the columns come from the grid's
// own layout, so responsive column classes keep working.
import { useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useScrollSpan } from './useScrollSpan';
import { itemsInSpan, Offsets } from './windowing';

interface GridShape {
  columns: number;
  /** From one row's top to the next, gap included. */
  pitch: number;
}

/** Cards mounted before the grid's shape is known. */
const FIRST_CARDS = 12;

function readShape(grid: HTMLElement): GridShape | null {
  const first = grid.firstElementChild as HTMLElement | null;
  if (!first) return null;
  const style = getComputedStyle(grid);
  const columns = style.display.includes('grid') ? Math.max(1, style.gridTemplateColumns.split(' ').filter(Boolean).length) : 1;
  const below = grid.children[columns] as HTMLElement | undefined;
  const top = first.getBoundingClientRect().top;
  const pitch = below ? below.getBoundingClientRect().top - top : first.getBoundingClientRect().height + (parseFloat(style.rowGap) || 0);
  return pitch > 0 ? { columns, pitch } : null;
}

export interface WindowedGridProps {
  count: number;
  /** The card of item `index`, from 0, with its key. */
  renderItem: (index: number) => ReactNode;
  className?: string;
  testId?: string;
}

export function WindowedGrid({ count, renderItem, className = '', testId }: WindowedGridProps) {
  const grid = useRef<HTMLDivElement>(null);
  const [span] = useScrollSpan(grid, []);
  const [shape, setShape] = useState<GridShape | null>(null);

  // Cards change size with their box (a zoom, a narrower window): read again after every render.
  useLayoutEffect(() => {
    const read = grid.current && readShape(grid.current);
    if (read) setShape((was) => (was && was.columns === read.columns && was.pitch === read.pitch ? was : read));
  });

  const rows = shape ? Math.ceil(count / shape.columns) : 0;
  const offsets = useMemo(() => new Offsets(new Array(rows).fill(shape?.pitch ?? 0)), [rows, shape?.pitch]);
  let first = 0;
  let end = Math.min(count, FIRST_CARDS);
  let padTop = 0;
  let padBottom = 0;
  if (shape && span.height > 0) {
    // A screen's height of rows above and below, for scrolling without blanks.
    const near = itemsInSpan(offsets, span.top - span.height, span.top + 2 * span.height);
    first = near.first * shape.columns;
    end = Math.min(count, Math.max(near.end, near.first + 1) * shape.columns);
    padTop = offsets.start(near.first);
    padBottom = Math.max(0, offsets.total - offsets.start(Math.max(near.end, near.first + 1)));
  }

  const cards: ReactNode[] = [];
  for (let index = first; index < end; index++) cards.push(renderItem(index));
  return (
    <div ref={grid} data-testid={testId} data-first={first} className={className} style={{ paddingTop: padTop, paddingBottom: padBottom, overflowAnchor: 'none' }}>
      {cards}
    </div>
  );
}
