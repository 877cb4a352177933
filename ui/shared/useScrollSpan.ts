// The visible part of a scrolling box, in a list's own coordinates, kept up to
// date as the box scrolls or changes size.
import { useCallback, useLayoutEffect, useState, type DependencyList, type RefObject } from 'react';
import type { ScrollSpan } from './windowing';

const NOTHING_SEEN: ScrollSpan = { top: 0, height: 0 };

interface Measured extends ScrollSpan {
  of: Element | null;
}

/** The nearest ancestor that scrolls vertically, else the document's scroller. */
export function scrollParentOf(element: Element): Element {
  for (let at = element.parentElement; at; at = at.parentElement) {
    const { overflowY } = getComputedStyle(at);
    if (overflowY === 'auto' || overflowY === 'scroll') return at;
  }
  return document.scrollingElement ?? document.documentElement;
}

/**
 * The span of `list` that its scrolling box shows: top 0 when the list's top
 * stands at the box's top edge. `measure` reads it again at once, for a caller
 * that has just moved the box itself. `attach` names what makes a new list.
 */
export function useScrollSpan(list: RefObject<HTMLElement | null>, attach: DependencyList): [ScrollSpan, () => void] {
  const [span, setSpan] = useState<Measured>({ ...NOTHING_SEEN, of: null });

  const measure = useCallback(() => {
    const element = list.current;
    if (!element) return;
    const box = scrollParentOf(element);
    const top = box.getBoundingClientRect().top - element.getBoundingClientRect().top;
    const height = box === document.scrollingElement ? window.innerHeight : box.clientHeight;
    setSpan((was) => (was.of === element && was.top === top && was.height === height ? was : { top, height, of: element }));
  }, [list]);

  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    const box = scrollParentOf(element);
    measure();
    const target = box === document.scrollingElement ? window : box;
    target.addEventListener('scroll', measure, { passive: true });
    const resized = new ResizeObserver(measure);
    resized.observe(box);
    resized.observe(element);
    return () => {
      target.removeEventListener('scroll', measure);
      resized.disconnect();
    };
    // The caller names what makes a new list, as with useEffect.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [measure, ...attach]);

  // A list made anew (another document) has not been measured yet: it shows nothing so far.
  // eslint-disable-next-line react-hooks/refs
  return [span.of !== null && span.of === list.current ? span : NOTHING_SEEN, measure];
}
