/**
 * Runs `run` one call at a time: a call made while one is under way is refused
 * (resolves false), so two runs never write files at the same time.
 */
export function oneAtATime<A extends unknown[]>(run: (...args: A) => Promise<void>, refused: () => void = () => {}) {
  let running = false;
  return async (...args: A): Promise<boolean> => {
    if (running) {
      refused();
      return false;
    }
    running = true;
    try {
      await run(...args);
    } finally {
      running = false;
    }
    return true;
  };
}
