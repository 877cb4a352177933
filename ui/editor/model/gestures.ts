// What counts as one user gesture for the undo history: everything committed
// while a control holds a gesture (a slider being dragged), or else everything
// committed in one task (one key press, one release, one palette event that
// every page acts on) is one step.

let held: number | null = null;
let holds = 0;
let sequence = 0;
let taskGesture: number | null = null;

export type GestureClock = () => number;

/** The gesture a commit made now belongs to. */
export const currentGesture: GestureClock = () => {
  if (held !== null) return held;
  if (taskGesture === null) {
    taskGesture = ++sequence;
    queueMicrotask(() => {
      taskGesture = null;
    });
  }
  return taskGesture;
};

/** Starts a gesture that lasts until the returned release is called (nested holds share it). */
export function holdGesture(): () => void {
  if (holds++ === 0) held = ++sequence;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    if (--holds === 0) held = null;
  };
}

/** Holds a gesture from a pointer press on a control (a slider) until the pointer is let go anywhere. */
export function holdUntilRelease(): void {
  const release = holdGesture();
  const end = () => {
    release();
    window.removeEventListener('pointerup', end, true);
    window.removeEventListener('pointercancel', end, true);
    window.removeEventListener('blur', end);
  };
  window.addEventListener('pointerup', end, true);
  window.addEventListener('pointercancel', end, true);
  window.addEventListener('blur', end);
}
