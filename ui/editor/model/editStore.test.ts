import { describe, expect, it } from 'vitest';
import { DocumentEditStore, EMPTY_PAGE, getDocumentEdits, pageDataOf, type DocState, type PageData, type UserText } from './editStore';
import { holdGesture } from './gestures';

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
const textIds = (docState: DocState, page = 1) => pageDataOf(docState, page).userTexts.map((t) => t.id);

// Each commit its own gesture unless a test says otherwise.
function fresh(path = '/docs/a.pdf', gestures: () => number = (() => { let tick = 0; return () => ++tick; })()) {
  const store = new DocumentEditStore();
  return { store, edits: getDocumentEdits(path, store, gestures) };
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

  it('records no step for a commit that changes nothing, and keeps unsaved edits after everything was undone', () => {
    const { store, edits } = fresh();
    edits.updatePageData(3, (page) => page, true);
    expect(store.entry('/docs/a.pdf')?.history).toHaveLength(1);
    expect(store.hasUnsavedEdits('/docs/a.pdf')).toBe(false);
    edits.updatePageData(3, addText(1), true);
    edits.updatePageData(3, (page) => page, true);
    edits.undo();
    expect(store.hasUnsavedEdits('/docs/a.pdf')).toBe(true);
    expect(store.entry('/docs/a.pdf')?.history).toHaveLength(2);
  });

  it('commits what moves left uncommitted, even when the last update changes nothing', () => {
    const { store, edits } = fresh();
    edits.updatePageData(1, addText(1), true);
    edits.updatePageData(1, (page) => ({ ...page, userTexts: page.userTexts.map((t) => ({ ...t, x: 50 })) }));
    edits.updatePageData(1, (page) => page, true);
    expect(store.entry('/docs/a.pdf')).toMatchObject({ currentIndex: 2 });
    edits.undo();
    expect(pageDataOf(edits.docState, 1).userTexts[0].x).toBe(0);
  });

  it('applies updates in order, each gesture its own step', () => {
    const { edits } = fresh();
    edits.updatePageData(1, addText(1), true);
    edits.updatePageData(2, addText(2), true);
    edits.updatePageData(1, addText(3), true);
    expect([textIds(edits.docState, 1), textIds(edits.docState, 2)]).toEqual([[1, 3], [2]]);
    edits.undo();
    expect([textIds(edits.docState, 1), textIds(edits.docState, 2)]).toEqual([[1], [2]]);
  });
});

describe('gestures', () => {
  it('joins the commits of one gesture into one step; undo ends the gesture', () => {
    let gesture = 1;
    const { store, edits } = fresh('/g.pdf', () => gesture);
    edits.updatePageData(1, addText(1), true);
    edits.updatePageData(2, addText(2), true);
    edits.updatePageData(1, addText(3), true);
    expect(store.entry('/g.pdf')?.history).toHaveLength(2);
    gesture = 2;
    edits.updatePageData(3, addText(4), true);
    expect(store.entry('/g.pdf')?.history).toHaveLength(3);
    edits.undo();
    expect([1, 2, 3].map((p) => textIds(edits.docState, p))).toEqual([[1, 3], [2], []]);
    // Still gesture 2, but the step it made was undone: this commit is a new step.
    edits.updatePageData(3, addText(5), true);
    expect(store.entry('/g.pdf')).toMatchObject({ currentIndex: 2 });
    edits.undo();
    expect(textIds(edits.docState, 3)).toEqual([]);
    edits.undo();
    expect(edits.docState.size).toBe(0);
  });

  it('makes everything committed in one task one step unless a control holds a longer gesture', async () => {
    const store = new DocumentEditStore();
    const edits = getDocumentEdits('/t.pdf', store);
    edits.updatePageData(1, addText(1), true);
    edits.updatePageData(2, addText(2), true);
    expect(store.entry('/t.pdf')?.history).toHaveLength(2);
    await Promise.resolve();
    edits.updatePageData(1, addText(3), true);
    expect(store.entry('/t.pdf')?.history).toHaveLength(3);

    const release = holdGesture();
    for (let id = 10; id < 13; id++) {
      await Promise.resolve();
      edits.updatePageData(1, addText(id), true);
    }
    release();
    await Promise.resolve();
    edits.updatePageData(1, addText(20), true);
    expect(store.entry('/t.pdf')?.history).toHaveLength(5);
    edits.undo();
    edits.undo();
    expect(textIds(edits.docState, 1)).toEqual([1, 3]);
  });

  it('updates several pages as one step and stores only the pages that changed', () => {
    const { store, edits } = fresh('/p.pdf');
    edits.updatePages([[1, addText(1)], [2, (page) => page], [1, addText(2)], [5, addText(3)]], true);
    const entry = store.entry('/p.pdf')!;
    expect(entry.history).toHaveLength(2);
    expect([...edits.docState].map(([page, data]) => [page, data.userTexts.map((t) => t.id)])).toEqual([[1, [1, 2]], [5, [3]]]);
    edits.updatePages([[1, (page) => page], [2, (page) => page]], true);
    expect(store.entry('/p.pdf')).toBe(entry);
  });
});

describe('completing a step', () => {
  it('changes the last step itself, so undo and redo keep the completed value', () => {
    const { store, edits } = fresh('/c.pdf');
    edits.updatePageData(1, addText(1), true);
    edits.amendPageData(1, (page) => ({ ...page, userTexts: page.userTexts.map((t) => ({ ...t, color: '#000000' })) }));
    expect(store.entry('/c.pdf')?.history).toHaveLength(2);
    edits.undo();
    edits.redo();
    expect(pageDataOf(edits.docState, 1).userTexts[0].color).toBe('#000000');
    // A page left as it was changes nothing at all.
    const entry = store.entry('/c.pdf');
    edits.amendPageData(1, (page) => page);
    expect(store.entry('/c.pdf')).toBe(entry);
  });
});

describe('work in progress', () => {
  it('is committed before undo, redo and a switch of document, so undo takes it back and redo restores it', () => {
    const { store, edits } = fresh('/w.pdf');
    edits.updatePageData(1, addText(1), true);
    let open = true;
    const stop = edits.holdPending(() => {
      if (!open) return;
      open = false;
      edits.updatePageData(1, addText(2), true);
    });
    edits.undo();
    expect(textIds(edits.docState)).toEqual([1]);
    edits.redo();
    expect(textIds(edits.docState)).toEqual([1, 2]);
    stop();

    open = true;
    edits.holdPending(() => {
      if (!open) return;
      open = false;
      edits.updatePageData(4, addText(7), true);
    });
    edits.bind('/other.pdf');
    expect(pageDataOf(store.entry('/w.pdf')!.docState, 4).userTexts.map((t) => t.id)).toEqual([7]);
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
