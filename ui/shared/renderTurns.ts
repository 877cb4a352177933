// Page pictures take turns to be drawn, a few at a time, in the order they
// asked: a grid mounts a few dozen cards at once, and drawn all together the
// first row would wait for the last.
const AT_ONCE = 4;

export interface RenderTurn {
  /** Settles when this turn may draw. */
  ready: Promise<void>;
  /** Ends the turn, or gives up its place in the line; a second call does nothing. */
  done: () => void;
}

export function createTurns(atOnce = AT_ONCE) {
  let running = 0;
  const waiting: (() => void)[] = [];
  const next = () => {
    while (running < atOnce && waiting.length > 0) {
      running++;
      waiting.shift()!();
    }
  };
  return function takeTurn(): RenderTurn {
    let started = false;
    let ended = false;
    let start!: () => void;
    const ready = new Promise<void>((resolve) => {
      start = () => {
        started = true;
        resolve();
      };
    });
    waiting.push(start);
    next();
    return {
      ready,
      done: () => {
        if (ended) return;
        ended = true;
        if (started) running--;
        else waiting.splice(waiting.indexOf(start), 1);
        next();
      },
    };
  };
}

/** The line every page thumbnail of the interface waits in. */
export const takeRenderTurn = createTurns();
