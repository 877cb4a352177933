import { useEffect, useRef } from 'react';
import { listen, type BusTarget, type DetailOf } from './events';

/**
 * Hears `name` while the component is mounted. The listener is registered once
 * per mount (the handler is read through a ref), so a re-render never moves it
 * behind listeners registered later.
 */
export function useBusEvent<K extends string>(
  name: K,
  handler: (detail: DetailOf<K>) => void,
  target: BusTarget = 'document',
): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => listen(name, (detail) => latest.current(detail), target), [name, target]);
}
