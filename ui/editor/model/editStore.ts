// The edits of "Edit PDF": kept in memory for the window's life, per document,
// with an undo history. Nothing here touches a file.
//
// Snapshots are immutable: an update builds a new map that shares every
// unchanged page, so a page editor redraws only when its own page changed, and
// a step of the history costs what it changes.
import { currentGesture, type GestureClock } from './gestures';
import { PageMap } from './pageMap';
import type { CoverRect } from './pageGeometry';

export interface UserText {
  id: number;
  text: string;
  x: number;
  y: number;
  width: number;
  height: number;
  rotation?: number;
  isEditing: boolean;
  fontSize?: number;
  fontFamily?: string;
  fontWeight?: number;
  fontStyle?: 'normal' | 'italic';
  textDecoration?: 'none' | 'underline';
  textAlign?: 'left' | 'center' | 'right' | 'justify';
  color?: string;
  backgroundColor?: string;
  isCoveringOriginal?: boolean;
}

export interface UserImage {
  id: number;
  src: string;
  x: number;
  y: number;
  width: number;
  height: number;
  rotation?: number;
  opacity: number;
}

export type ShapeType = 'rect' | 'circle' | 'triangle' | 'line' | 'arrow' | 'hexagon' | 'pentagon' | 'octagon' | 'star';

export interface UserShape {
  id: number;
  type: ShapeType;
  x: number;
  y: number;
  width: number;
  height: number;
  rotation?: number;
  strokeWidth: number;
  strokeColor: string;
  fillColor: string;
}

export interface PageData {
  readonly userTexts: readonly UserText[];
  readonly userImages: readonly UserImage[];
  readonly userShapes: readonly UserShape[];
  /** White covers over original text that was hidden or rewritten; absent: none. */
  readonly coverRects?: readonly CoverRect[];
}

/** Page number (from 1) to that page's items; a page without an entry has none. */
export type DocState = PageMap<PageData>;

export interface DocumentEditEntry {
  readonly docState: DocState;
  readonly currentIndex: number;
  readonly history: readonly DocState[];
  /** The gesture that made the last step, while later commits of it may still join that step. */
  readonly lastGesture?: number | null;
}

export type PageUpdater = (page: PageData) => PageData;

/** One shared value, so pages never edited keep the same identity between snapshots. */
export const EMPTY_PAGE: PageData = Object.freeze({
  userTexts: Object.freeze([]) as readonly UserText[],
  userImages: Object.freeze([]) as readonly UserImage[],
  userShapes: Object.freeze([]) as readonly UserShape[],
});

const EMPTY_STATE: DocState = PageMap.empty<PageData>();

export const pageDataOf = (docState: DocState, pageNumber: number): PageData => docState.get(pageNumber) ?? EMPTY_PAGE;

function newEntry(): DocumentEditEntry {
  return { docState: EMPTY_STATE, currentIndex: 0, history: [EMPTY_STATE] };
}

/** The whole interface's edits: full path to entry. Entries are never removed. */
export class DocumentEditStore {
  private readonly entries = new Map<string, DocumentEditEntry>();

  entry(fullPath: string): DocumentEditEntry | undefined {
    return this.entries.get(fullPath);
  }

  /** The entry for the path, made (one empty snapshot) when there is none. */
  open(fullPath: string): DocumentEditEntry {
    let found = this.entries.get(fullPath);
    if (!found) {
      found = newEntry();
      this.entries.set(fullPath, found);
    }
    return found;
  }

  replace(fullPath: string, entry: DocumentEditEntry): void {
    this.entries.set(fullPath, entry);
  }

  hasUnsavedEdits(fullPath: string): boolean {
    return (this.entries.get(fullPath)?.history.length ?? 0) > 1;
  }

  /** Whether the edits now shown on the document place anything on a page. */
  hasShownEdits(fullPath: string): boolean {
    const docState = this.entries.get(fullPath)?.docState;
    if (!docState) return false;
    for (const [, page] of docState) {
      if (page.userTexts.length || page.userImages.length || page.userShapes.length || page.coverRects?.length) return true;
    }
    return false;
  }
}

/** Several pages changed at once; each updater sees its page as the updates before it left it. */
export type PageUpdates = Iterable<readonly [number, PageUpdater]>;

/**
 * Applies updates to the shown state. A commit records a step only when the
 * result differs from the last committed snapshot, and a commit of the gesture
 * that made the last step joins that step instead of adding one.
 */
export function applyUpdates(entry: DocumentEditEntry, updates: PageUpdates, commit: boolean, gesture: number | null = null): DocumentEditEntry {
  const changed = new Map<number, PageData>();
  for (const [page, updater] of updates) {
    const before = changed.get(page) ?? pageDataOf(entry.docState, page);
    const after = updater(before);
    if (after !== before) changed.set(page, after);
  }
  const next = entry.docState.withPages(changed);
  if (!commit) return next === entry.docState ? entry : { ...entry, docState: next };
  const committed = entry.history[entry.currentIndex];
  if (next === committed) return entry;
  const atEnd = entry.currentIndex === entry.history.length - 1;
  if (gesture !== null && atEnd && entry.currentIndex > 0 && entry.lastGesture === gesture) {
    const history = [...entry.history];
    history[entry.currentIndex] = next;
    return { docState: next, currentIndex: entry.currentIndex, history, lastGesture: gesture };
  }
  const history = [...entry.history.slice(0, entry.currentIndex + 1), next];
  return { docState: next, currentIndex: entry.currentIndex + 1, history, lastGesture: gesture };
}

export const applyUpdate = (entry: DocumentEditEntry, pageNumber: number, updater: PageUpdater, commit: boolean, gesture: number | null = null) =>
  applyUpdates(entry, [[pageNumber, updater]], commit, gesture);

/**
 * Completes the current step with what it waited for (a colour read after the
 * step was made): the shown state and, when it is the committed snapshot,
 * that snapshot change together, so undo and redo keep the completed value.
 */
export function applyAmend(entry: DocumentEditEntry, pageNumber: number, updater: PageUpdater): DocumentEditEntry {
  const next = applyUpdates(entry, [[pageNumber, updater]], false);
  if (next === entry || entry.docState !== entry.history[entry.currentIndex]) return next;
  const history = [...entry.history];
  history[entry.currentIndex] = next.docState;
  return { ...next, history };
}

export function applyUndo(entry: DocumentEditEntry): DocumentEditEntry {
  if (entry.currentIndex <= 0) return entry;
  const currentIndex = entry.currentIndex - 1;
  return { ...entry, currentIndex, docState: entry.history[currentIndex], lastGesture: null };
}

export function applyRedo(entry: DocumentEditEntry): DocumentEditEntry {
  if (entry.currentIndex >= entry.history.length - 1) return entry;
  const currentIndex = entry.currentIndex + 1;
  return { ...entry, currentIndex, docState: entry.history[currentIndex], lastGesture: null };
}

/**
 * The viewer's one handle on the store. Its operations are fixed for its life
 * and act on whatever document it is bound to at the time of the call; every
 * change is written back to the store at once, so switching documents needs
 * no saving.
 */
export class DocumentEditHandle {
  private fullPath: string;
  private current: DocumentEditEntry;
  private readonly listeners = new Set<() => void>();
  /** Work in progress (an open edit field) that must be committed before the history moves. */
  private readonly pending = new Set<() => void>();

  constructor(
    private readonly store: DocumentEditStore,
    fullPath: string,
    private readonly gestureNow: GestureClock = currentGesture,
  ) {
    this.fullPath = fullPath;
    this.current = store.open(fullPath);
  }

  get path(): string {
    return this.fullPath;
  }

  get docState(): DocState {
    return this.current.docState;
  }

  /** The bound document's whole entry: shown state, history and position. */
  get entry(): DocumentEditEntry {
    return this.current;
  }

  /** Binds the handle to another document, taking (or making) its entry. */
  bind(fullPath: string): void {
    if (fullPath === this.fullPath) return;
    this.settlePending();
    this.fullPath = fullPath;
    this.current = this.store.open(fullPath);
    this.changed();
  }

  readonly updatePageData = (pageNumber: number, updater: PageUpdater, commit = false): void => {
    this.set(applyUpdate(this.current, pageNumber, updater, commit, commit ? this.gestureNow() : null));
  };

  /** Updates several pages as one change: with `commit`, one step at most. */
  readonly updatePages = (updates: PageUpdates, commit = false): void => {
    this.set(applyUpdates(this.current, updates, commit, commit ? this.gestureNow() : null));
  };

  /** Changes the page within the current step instead of adding one. */
  readonly amendPageData = (pageNumber: number, updater: PageUpdater): void => {
    this.set(applyAmend(this.current, pageNumber, updater));
  };

  readonly undo = (): void => {
    this.settlePending();
    this.set(applyUndo(this.current));
  };

  readonly redo = (): void => {
    this.settlePending();
    this.set(applyRedo(this.current));
  };

  /** Registers work in progress; it is committed before undo, redo or a switch of document. */
  readonly holdPending = (settle: () => void): (() => void) => {
    this.pending.add(settle);
    return () => this.pending.delete(settle);
  };

  /** For useSyncExternalStore: called after every change of the bound entry. */
  readonly subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private settlePending(): void {
    for (const settle of [...this.pending]) settle();
  }

  private set(next: DocumentEditEntry): void {
    if (next === this.current) return;
    this.current = next;
    this.store.replace(this.fullPath, next);
    this.changed();
  }

  private changed(): void {
    for (const listener of this.listeners) listener();
  }
}

/** The interface's one store, from start to the closing of the window. */
export const documentEditStore = new DocumentEditStore();

/** A handle bound to `fullPath`; the viewer keeps one for its life and rebinds it. */
export const getDocumentEdits = (fullPath: string, store: DocumentEditStore = documentEditStore, gestures?: GestureClock) =>
  new DocumentEditHandle(store, fullPath, gestures);

/** Whether the document's shown edits place anything on a page (they are never part of its file). */
export function hasShownEdits(fullPath: string): boolean {
  return documentEditStore.hasShownEdits(fullPath);
}

/** True once the document has any step in its history, even when all were undone. */
export function hasUnsavedEdits(fullPath: string): boolean {
  return documentEditStore.hasUnsavedEdits(fullPath);
}
