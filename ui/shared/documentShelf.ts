// Documents opened with PDF.js, shared by every view and check that opens the
// same unchanged file: going from the viewer to a page grid, or from the
// import's check to the viewer, takes the document already open instead of
// reading and parsing the file again (over a second for a long manual on a
// busy machine). A document nobody holds rests a short while for the next
// view and is then destroyed; a file changed on disk since it was opened is
// opened afresh.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { sameVersion, type FileVersion, type FileVersionOf } from './sourceVersion';

/** A document being opened; destroy() ends the load or frees the document (or this hold on it). */
export interface PdfLoading {
  readonly promise: Promise<PDFDocumentProxy>;
  destroy(): Promise<void>;
  /**
   * The same unchanged file opened afresh in place of the document this hold
   * took, while nobody else holds it; null when it cannot be. The document
   * keeps what every page it has read needed until it is destroyed: a fresh
   * one holds only what its own pages need. The old document serves on until
   * retire() destroys it.
   */
  renew?(): Promise<Renewal | null>;
}

export interface Renewal {
  doc: PDFDocumentProxy;
  /** Destroys the document renewed; a second call does nothing. */
  retire(): Promise<void>;
}

/** How long a document nobody holds is kept for the next view. */
export const REST_MS = 30_000;

export interface ShelfSteps {
  open: (path: string) => PdfLoading;
  /** How the file stands now; a failure means the document is opened afresh and shared with nobody. */
  versionOf: FileVersionOf;
  restMs?: number;
}

interface Entry {
  path: string;
  /** As the file stood before the open: shared only while it still stands so. */
  version: FileVersion | null;
  loading: PdfLoading;
  users: number;
  failed: boolean;
  rest: ReturnType<typeof setTimeout> | null;
  renewing: boolean;
}

export function createShelf({ open, versionOf, restMs = REST_MS }: ShelfSteps) {
  const entries = new Set<Entry>();

  const drop = (entry: Entry) => {
    if (!entries.delete(entry)) return;
    if (entry.rest) clearTimeout(entry.rest);
    void entry.loading.destroy().catch(() => undefined);
  };

  const reusable = (path: string, version: FileVersion | null) => {
    if (!version) return undefined;
    for (const entry of entries) {
      if (entry.path !== path || entry.failed || !entry.version) continue;
      if (sameVersion(entry.version, version)) return entry;
      // The file changed: its old document serves nobody who comes later.
      if (entry.users === 0) drop(entry);
    }
    return undefined;
  };

  const opened = (path: string, version: FileVersion | null): Entry => {
    const entry: Entry = { path, version, loading: open(path), users: 0, failed: false, rest: null, renewing: false };
    entries.add(entry);
    entry.loading.promise.catch(() => {
      // A failed open is never handed out again; its holders have their failure.
      entry.failed = true;
      if (entry.users === 0) drop(entry);
    });
    return entry;
  };

  const release = (entry: Entry) => {
    entry.users--;
    if (entry.users > 0) return;
    if (entry.failed || !entry.version) return drop(entry);
    // One document rests at a time: the one let go last is the likeliest next.
    for (const other of entries) if (other !== entry && other.users === 0) drop(other);
    entry.rest = setTimeout(() => drop(entry), restMs);
  };

  /** The document at `path`, shared while the file is unchanged; destroy() lets go of this hold. */
  return function take(path: string): PdfLoading {
    let entry: Entry | null = null;
    let letGo = false;
    const promise = (async () => {
      const version = await versionOf(path).catch(() => null);
      if (letGo) throw new Error('The document was closed while it was loading');
      entry = reusable(path, version) ?? opened(path, version);
      entry.users++;
      if (entry.rest) clearTimeout(entry.rest);
      entry.rest = null;
      return entry.loading.promise;
    })();
    const soleHolder = (held: Entry) => !letGo && entries.has(held) && held.users === 1;
    return {
      promise,
      async destroy() {
        if (letGo) return;
        letGo = true;
        if (entry) release(entry);
      },
      async renew() {
        const held: Entry | null = entry;
        if (!held || !held.version || held.failed || held.renewing || !soleHolder(held)) return null;
        held.renewing = true;
        try {
          const version = await versionOf(path).catch(() => null);
          if (!version || !sameVersion(version, held.version) || !soleHolder(held)) return null;
          const fresh = open(path);
          const doc = await fresh.promise.catch(() => null);
          // Taken by another view meanwhile: that view holds the old document.
          if (!doc || !soleHolder(held)) {
            void fresh.destroy().catch(() => undefined);
            return null;
          }
          const old = held.loading;
          held.loading = fresh;
          let retired: Promise<void> | null = null;
          return { doc, retire: () => (retired ??= old.destroy().catch(() => undefined)) };
        } finally {
          held.renewing = false;
        }
      },
    };
  };
}
