// The log's entries reach the root view's list in batches: a long run writes
// one line per file, and one redraw of the whole window per line held the page
// for most of a split's time.

/** How long entries gather before the list takes them. */
export const LOG_BATCH_MS = 50;

export interface EntryBatches<T> {
  add(entry: T): void;
  /** Forgets the entries not yet handed on (the list was cleared). */
  drop(): void;
}

/** Hands the entries added on to `deliver` together, in order, at most once per `delayMs`. */
export function entryBatches<T>(deliver: (entries: T[]) => void, delayMs = LOG_BATCH_MS): EntryBatches<T> {
  let pending: T[] = [];
  let timer: ReturnType<typeof setTimeout> | null = null;
  return {
    add(entry) {
      pending.push(entry);
      timer ??= setTimeout(() => {
        timer = null;
        const batch = pending;
        pending = [];
        if (batch.length > 0) deliver(batch);
      }, delayMs);
    },
    drop() {
      pending = [];
    },
  };
}
