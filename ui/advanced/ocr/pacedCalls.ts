// A call that may be asked for far more often than it is worth making: the
// OCR run's progress, which the engine reports for each percent. Timed by
// the monotonic clock: a step of the wall clock must not hold the progress back.

export interface PacedCalls {
  /** Calls at once when the last call is `ms` old, else once when it is. */
  call(): void;
  /** The next `call` is made at once (the state was just shown otherwise). */
  restart(): void;
  /** Drops a call that waits. */
  stop(): void;
}

/** `run` called at most once every `ms`, the last request never lost. */
export function pacedCalls(run: () => void, ms: number): PacedCalls {
  let lastAt = -Infinity;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stop = () => {
    clearTimeout(timer);
    timer = undefined;
  };
  const now = () => {
    lastAt = performance.now();
    run();
  };
  return {
    call() {
      if (timer !== undefined) return;
      const wait = lastAt + ms - performance.now();
      if (wait <= 0) now();
      else
        timer = setTimeout(() => {
          timer = undefined;
          now();
        }, wait);
    },
    restart() {
      stop();
      lastAt = -Infinity;
    },
    stop,
  };
}
