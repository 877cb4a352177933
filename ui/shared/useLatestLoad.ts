import { useEffect, useRef } from 'react';

export interface LoadOutcome<S, T> {
  onLoaded: (value: T, source: S) => void;
  onFailed?: (error: unknown, source: S) => void;
}

/**
 * Runs `load` whenever `source` changes to a value (and on mounting with one);
 * nothing runs while it is null. Only the newest load of a mounted component
 * reports: one overtaken by a newer source, or by unmounting, is dropped whole,
 * its result and its error alike. The handlers are read when the load ends, so
 * they need not be stable.
 */
export function useLatestLoad<S, T>(
  source: S | null | undefined,
  load: (source: S) => Promise<T>,
  outcome: LoadOutcome<S, T>,
): void {
  const latest = useRef({ load, outcome });
  latest.current = { load, outcome };
  useEffect(() => {
    if (source == null) return;
    let current = true;
    // Built inside a promise so that a load that throws at once fails like any other.
    new Promise<T>((resolve) => resolve(latest.current.load(source))).then(
      (value) => current && latest.current.outcome.onLoaded(value, source),
      (error: unknown) => current && latest.current.outcome.onFailed?.(error, source),
    );
    return () => {
      current = false;
    };
  }, [source]);
}
