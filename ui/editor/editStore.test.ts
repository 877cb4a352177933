import { describe, expect, it } from 'vitest';
import { DocumentEditStore, EMPTY_PAGE, getDocumentEdits, pageDataOf, type PageData, type UserText } from './editStore';

const text = (id: number, extra: Partial<UserText> = {}): UserText => ({
  id,
  text: `t${id}`,
  x: 0,
  y: 0,
  width: 10,
  height: 10,
  isEditing: false,
  ...extra,
});
const addText = (id: number) => (page: PageData): PageData => ({ ...page, userTexts: [...page.userTexts, text(id)] });
const textIds = (docState: ReadonlyMap<number, PageData>, page = 1) => pageDataOf(docState, page).userTexts.map((t) => t.id);

function fresh(path = '/docs/a.pdf') {
  const store = new DocumentEditStore();
  return { store, edits: getDocumentEdits(path, store) };
}

describe('edit history', () => {
  it('starts with one empty snapshot: undo and redo do nothing, nothing unsaved', () => {
    const { store, edits } = fresh();
    const before = edits.docState;
    edits.undo();
    edits.redo();
    expect(edits.docState).toBe(before);
    expect(edits.docState.size).toBe(0);
    expect(store.entry('/docs/a.pdf')).toMatchObject({ currentIndex: 0, history: [before] });
    expect(store.hasUnsavedEdits('/docs/a.pdf')).toBe(false);
    expect(store.hasUnsavedEdits('/never/shown.pdf')).toBe(false);
  });

  it('undoes and redoes a commit; a commit after undo drops the redo step for good', () => {
    const { edits } = fresh();
    edits.updatePageData(1, addText(1), true);
    edits.undo();
    expect(textIds(edits.docState)).toEqual([]);
    edits.redo();
    expect(textIds(edits.docState)).toEqual([1]);
    edits.undo();
    edits.updatePageData(1, addText(2), true);
    edits.redo();
    expect(textIds(edits.docState)).toEqual([2]);
    edits.undo();
    expect(textIds(edits.docState)).toEqual([]);
  });

  it('loses an uncommitted update together with the commit before it; redo brings back only the commit', () => {
    const { edits } = fresh();
    edits.updatePageData(1, addText(1), true);
    edits.updatePageData(1, (page) => ({ ...page, userTexts: page.userTexts.map((t) => ({ ...t, x: 50 })) }));
    expect(pageDataOf(edits.docState, 1).userTexts[0].x).toBe(50);
    edits.undo();
    expect(textIds(edits.docState)).toEqual([]);
    edits.redo();
    expect(pageDataOf(edits.docState, 1).userTexts).toEqual([text(1)]);
  });

  it('keeps unsaved edits after everything was undone, and records a commit that changes nothing', () => {
    const { store, edits } = fresh();
    edits.updatePageData(3, (page) => page, true);
    edits.undo();
    expect(store.hasUnsavedEdits('/docs/a.pdf')).toBe(true);
    expect(store.entry('/docs/a.pdf')?.history).toHaveLength(2);
  });

  it('applies updates made in one step in order, each commit its own step', () => {
    const { edits } = fresh();
    edits.updatePageData(1, addText(1), true);
    edits.updatePageData(2, addText(2), true);
    edits.updatePageData(1, addText(3), true);
    expect([textIds(edits.docState, 1), textIds(edits.docState, 2)]).toEqual([[1, 3], [2]]);
    edits.undo();
    expect([textIds(edits.docState, 1), textIds(edits.docState, 2)]).toEqual([[1], [2]]);
  });
});

describe('snapshots', () => {
  it('share unchanged pages, never change once stored, and read an unedited page as three empty lists', () => {
    const { store, edits } = fresh();
    expect(pageDataOf(edits.docState, 7)).toEqual({ userTexts: [], userImages: [], userShapes: [] });
    edits.updatePageData(1, addText(1), true);
    edits.updatePageData(2, addText(2), true);
    const afterTwo = edits.docState;
    const page1 = afterTwo.get(1);
    edits.updatePageData(2, (page) => ({ ...page, userTexts: page.userTexts.map((t) => ({ ...t, text: 'changed' })) }), true);
    expect(edits.docState.get(1)).toBe(page1);
    expect(edits.docState.get(2)).not.toBe(afterTwo.get(2));
    expect(afterTwo.get(2)?.userTexts[0].text).toBe('t2');
    expect(store.entry('/docs/a.pdf')?.history[2]).toBe(afterTwo);
    expect(pageDataOf(edits.docState, 9)).toBe(EMPTY_PAGE);
  });
});

describe('switching documents', () => {
  it('keeps each document its own edits, history and position; operations stay the same objects', () => {
    const { store, edits } = fresh('/a.pdf');
    const { updatePageData, undo, redo } = edits;
    updatePageData(1, addText(1), true);
    updatePageData(1, addText(2), true);
    undo();
    edits.bind('/b.pdf');
    expect(edits.docState.size).toBe(0);
    expect(store.hasUnsavedEdits('/b.pdf')).toBe(false);
    updatePageData(1, addText(9), true);
    edits.bind('/a.pdf');
    expect(textIds(edits.docState)).toEqual([1]);
    redo();
    expect(textIds(edits.docState)).toEqual([1, 2]);
    expect(edits.updatePageData).toBe(updatePageData);
    // A second handle, as after the viewer is made again, finds the same edits.
    expect(textIds(getDocumentEdits('/b.pdf', store).docState)).toEqual([9]);
  });

  it('tells subscribers about every change of the shown state', () => {
    const { edits } = fresh('/a.pdf');
    const seen: number[] = [];
    const stop = edits.subscribe(() => seen.push(textIds(edits.docState).length));
    edits.updatePageData(1, addText(1), true);
    edits.undo();
    edits.undo(); // nothing to undo: no change, no call
    edits.bind('/b.pdf');
    stop();
    edits.redo();
    expect(seen).toEqual([1, 0, 0]);
  });
});
