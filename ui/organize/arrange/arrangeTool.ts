// The Arrange Pages tool's work apart from its screens: the page cards and
// what the user does to them, the document the cards make, and the insert and
// save runs. Host calls come in as steps, so every part runs in Node.
import { failureNotice } from '../../shared/errors';
import { degrees, PageSizes, PDFPage } from 'pdf-lib';
import { outputClash } from '../../shared/outputPaths';
import { appendPages, copySourcePages, createPdf, loadSourcePdf, saveWithCredit } from '../../shared/pageCopy';
import { isPdfPath } from '../../shared/folders';
import { changedSinceShownMessage, readShownSource, type FileVersion } from '../../shared/sourceVersion';
import { moveItem } from '../../shared/reorder';
import type { HostSteps, SourceChecks } from '../../shared/savedCopy';
import type { Engine, EngineCall } from '../../shared/engineCalls';

export const BLANK = 'blank';

export interface PageCard {
  id: string;
  /** The full path of the page's file, or "blank". */
  sourceFile: string;
  /** From 1; 1 for a blank page. */
  originalPageNum: number;
  /** Degrees clockwise added to the page's own rotation: 0, 90, 180 or 270. */
  rotation: number;
}

export const SAVE_TITLE = 'Save Arranged PDF';
export const NO_PAGES_MESSAGE = 'No pages to save.';
export const SAVE_FAILURE_MESSAGE = 'Failed to save arranged PDF.';
export const INSERT_FAILURE_MESSAGE = 'Failed to load PDF';

const randomNumber = () => Math.random();

/** One card per page of the file at `path`, in page order. */
export const cardsForFile = (path: string, pageCount: number, random = randomNumber): PageCard[] =>
  Array.from({ length: pageCount }, (_, i) => ({ id: `${path}_${i + 1}_${random()}`, sourceFile: path, originalPageNum: i + 1, rotation: 0 }));

export const blankCard = (random = randomNumber): PageCard => ({ id: `blank_${random()}`, sourceFile: BLANK, originalPageNum: 1, rotation: 0 });

export const toggleCard = (selection: ReadonlySet<string>, id: string): Set<string> => {
  const next = new Set(selection);
  if (!next.delete(id)) next.add(id);
  return next;
};

/** Every selected card a quarter turn further clockwise. */
export const rotateCards = (cards: readonly PageCard[], selection: ReadonlySet<string>): PageCard[] =>
  cards.map((card) => (selection.has(card.id) ? { ...card, rotation: (card.rotation + 90) % 360 } : card));

export const deleteCards = (cards: readonly PageCard[], selection: ReadonlySet<string>): PageCard[] =>
  cards.filter((card) => !selection.has(card.id));

/**
 * The dragged card taken out and put in at the index its target had before:
 * dragged towards the end it lands after the target, towards the start before it.
 */
export function dropCard(cards: PageCard[], draggedId: string | null, targetId: string): PageCard[] {
  if (draggedId === null || draggedId === targetId) return cards;
  const from = cards.findIndex((card) => card.id === draggedId);
  const to = cards.findIndex((card) => card.id === targetId);
  if (from < 0 || to < 0) return cards;
  return moveItem(cards, from, to);
}

/**
 * The document the cards make, in their order: copied pages turned by their
 * card's rotation on top of their own, and blank A4 pages. Each source file is
 * read and loaded once, and all of its cards are copied in one pass, so what
 * its pages share (fonts, images) is written once.
 */
export async function arrangedPdf(cards: readonly PageCard[], read: (path: string) => Promise<Uint8Array>): Promise<Uint8Array> {
  const doc = await createPdf();
  const bySource = new Map<string, number[]>();
  cards.forEach((card, at) => {
    if (card.sourceFile === BLANK) return;
    const places = bySource.get(card.sourceFile) ?? [];
    places.push(at);
    bySource.set(card.sourceFile, places);
  });
  const copies = new Map<number, PDFPage>();
  for (const [path, places] of bySource) {
    const source = await loadSourcePdf(await read(path));
    const pages = await copySourcePages(doc, source, places.map((at) => cards[at].originalPageNum - 1));
    places.forEach((at, i) => copies.set(at, pages[i]));
  }
  const pages = cards.map((card, at) => {
    if (card.sourceFile === BLANK) {
      // As the library's own add makes a blank page.
      const page = PDFPage.create(doc);
      page.setSize(...PageSizes.A4);
      if (card.rotation !== 0) page.setRotation(degrees(card.rotation));
      return page;
    }
    const page = copies.get(at)!;
    // JavaScript's remainder keeps the sign of the sum, as a stored -90 needs.
    if (card.rotation !== 0) page.setRotation(degrees((page.getRotation().angle + card.rotation) % 360));
    return page;
  });
  appendPages(doc, pages);
  return saveWithCredit(doc);
}

/** What the worker serves: the arranged document, each source file read through the page. */
export type ArrangeEngines = {
  arrangedPdf: Engine<{ cards: readonly PageCard[] }, { read(path: string): Promise<Uint8Array> }, Uint8Array>;
};

/** The chosen path, with ".pdf" added unless it ends so in any case. */
export const withPdfExtension = (path: string) => (isPdfPath(path) ? path : `${path}.pdf`);

export interface SaveSteps extends Pick<HostSteps, 'alert' | 'write' | 'setBusy'>, SourceChecks {
  askSavePath(): Promise<unknown>;
  read(path: string): Promise<Uint8Array>;
  /** How a source file stood when its pages were shown; undefined when they never were. */
  shown(path: string): FileVersion | undefined;
  /** Where the document is made. */
  engine: EngineCall<ArrangeEngines>;
}

export async function saveArrangement(cards: readonly PageCard[], steps: SaveSteps): Promise<void> {
  if (cards.length === 0) return steps.alert(NO_PAGES_MESSAGE);
  steps.setBusy(true);
  let refusal: string | null = null;
  try {
    const answer = await steps.askSavePath();
    if (typeof answer !== 'string') return;
    const path = withPdfExtension(answer);
    const sources = [...new Set(cards.map((card) => card.sourceFile).filter((file) => file !== BLANK))];
    const clash = await outputClash([path], sources, steps.identify);
    if (clash) return steps.alert(clash);
    // Each source read is the file whose pages the cards show, or the save stops there.
    const read = async (source: string) => {
      const shown = steps.shown(source);
      const answer = shown ? await readShownSource(source, source, shown, () => steps.read(source), steps.version) : { refusal: changedSinceShownMessage(source) };
      if ('bytes' in answer) return answer.bytes;
      refusal = answer.refusal;
      throw new Error(refusal);
    };
    const bytes = await steps.engine('arrangedPdf', { cards }, { read });
    await steps.write(path, bytes);
    steps.alert(`Successfully saved to ${path}`);
  } catch (error) {
    console.error('Save error:', error);
    steps.alert(refusal ?? failureNotice(error, SAVE_FAILURE_MESSAGE));
  } finally {
    steps.setBusy(false);
  }
}

export interface InsertSteps extends Pick<HostSteps, 'alert' | 'setBusy'> {
  /** The open dialog's answer: nothing, one path, or a list of paths. */
  pickFiles(): Promise<unknown>;
  /** The file's page count, from its preview (opened once and kept). */
  pageCount(path: string): Promise<number>;
}

/** The cards of every page of the picked files, files in the order given; none on cancel or failure. */
export async function insertFromFiles(steps: InsertSteps, random = randomNumber): Promise<PageCard[]> {
  let answer: unknown;
  try {
    answer = await steps.pickFiles();
  } catch (error) {
    console.error('Failed to open dialog', error);
    return [];
  }
  const paths = typeof answer === 'string' ? [answer] : Array.isArray(answer) ? answer.filter((p): p is string => typeof p === 'string') : [];
  if (paths.length === 0) return [];
  steps.setBusy(true);
  try {
    const made: PageCard[] = [];
    for (const path of paths) made.push(...cardsForFile(path, await steps.pageCount(path), random));
    return made;
  } catch (error) {
    console.error('Failed to add PDF:', error);
    steps.alert(INSERT_FAILURE_MESSAGE);
    return [];
  } finally {
    steps.setBusy(false);
  }
}
