import { useEffect, type DependencyList } from 'react';

/**
 * An effect whose asynchronous work can be overtaken: `isCurrent()` turns false
 * once the inputs change or the component goes, so a late answer is dropped.
 * The effect may return a cleanup (cancel a render, destroy a document).
 */
export function useGuardedEffect(effect: (isCurrent: () => boolean) => void | (() => void), deps: DependencyList): void {
  useEffect(() => {
    let current = true;
    const cleanup = effect(() => current);
    return () => {
      current = false;
      cleanup?.();
    };
    // The caller names the inputs, as with useEffect.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
}
