// Long work on the page's main thread done in slices, with the events already
// waiting (input, frames, answers from workers) handled between them.

/** Calls `next` once the events already waiting have been handled, with no timer's delay. */
export function afterPendingEvents(next: () => void): void {
  const { port1, port2 } = new MessageChannel();
  port1.onmessage = () => {
    port1.close();
    next();
  };
  port2.postMessage(null);
}
