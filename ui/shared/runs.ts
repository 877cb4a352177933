import { notify } from './events';

/**
 * Runs `run` one call at a time: a call made while one is under way is refused
 * (resolves false) with `refusal` as a notice and on the console, so two runs
 * never write files at the same time. Made once per tool, at module level, the
 * guard lasts for the window's life: a run left going by a tool switch still
 * holds it when the tool is opened again.
 */
export function oneAtATime<A extends unknown[]>(run: (...args: A) => Promise<unknown>, refusal: string) {
  let running = false;
  return async (...args: A): Promise<boolean> => {
    if (running) {
      console.warn(refusal);
      notify('error', refusal);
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
