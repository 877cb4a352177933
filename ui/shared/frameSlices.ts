// The pages drawn on screen share each frame's drawing time. PDF.js draws a
// page in slices of about 15 ms and waits for a frame before each one; on a
// busy machine frames come a few a second, so a page of vector figures waited
// seconds for a fraction of a second's drawing. Here the slices of every page
// being drawn run together in each frame, round by round in the order the
// pages asked, until the frame's share is spent: every page gets a slice each
// frame, the first asked go on further, and the window still paints and
// answers between frames.

/** Drawing time each frame gives the pages, in ms; one round always runs. */
export const FRAME_SHARE_MS = 40;

export interface FrameClock {
  now: () => number;
  requestFrame: (callback: () => void) => void;
}

export function createFrameSlices(clock: FrameClock, shareMs = FRAME_SHARE_MS) {
  let waiting: (() => void)[] = [];
  let frameAsked = false;
  // Until when the frame running now takes slices; none before the first frame.
  let until = -Infinity;

  const frame = () => {
    frameAsked = false;
    until = clock.now() + shareMs;
    const round = waiting;
    waiting = [];
    // Each goes on at once, within this frame's turn: see `slice`.
    for (const next of round) next();
  };

  /** Runs `next` (the page's next slice) now if this frame's share allows, else at the next frame. */
  return function slice(next: () => void): void {
    if (clock.now() < until) {
      next();
      return;
    }
    waiting.push(next);
    if (!frameAsked) {
      frameAsked = true;
      clock.requestFrame(frame);
    }
  };
}
