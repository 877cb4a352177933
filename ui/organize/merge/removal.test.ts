import { beforeEach, describe, expect, it, vi } from 'vitest';
import { getDocumentEdits } from '../../editor/model/editStore';
import type { DocumentRecord } from '../../platform/host';
import { removeFromQueue, unsavedQuestion } from './removal';

const record = (name: string): DocumentRecord => ({
  name, size: '0.01 MB', date: '1', path: '/docs', full_path: `/docs/${name}`, is_locked: false,
});

function heldQueue(initial: DocumentRecord[]) {
  const state = { value: initial };
  const set = (next: DocumentRecord[] | ((q: DocumentRecord[]) => DocumentRecord[])) => {
    state.value = typeof next === 'function' ? next(state.value) : next;
  };
  return { state, set };
}

let counter = 0;
let edited: DocumentRecord;
let clean: DocumentRecord;
beforeEach(() => {
  // Fresh paths each time: the edit store lives for the whole test file.
  counter += 1;
  edited = record(`edited-${counter}.pdf`);
  clean = record(`clean-${counter}.pdf`);
  getDocumentEdits(edited.full_path).updatePageData(1, (page) => ({ ...page, userTexts: [] }), true);
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('removing from the queue', () => {
  it('removes a document without edits at once, asking nothing', async () => {
    const queue = heldQueue([edited, clean]);
    const ask = vi.fn();
    await removeFromQueue(clean, queue.set, ask);
    expect([queue.state.value, ask.mock.calls]).toEqual([[edited], []]);
  });

  it.each<[string, () => Promise<boolean>, boolean]>([
    ['yes removes it', async () => true, true],
    ['no keeps it in place', async () => false, false],
    ['a failed question keeps it', () => Promise.reject('dialog failed'), false],
  ])('asks first for a document with edits: %s', async (_label, answer, removed) => {
    const queue = heldQueue([clean, edited]);
    const ask = vi.fn(answer);
    await removeFromQueue(edited, queue.set, ask);
    expect(ask).toHaveBeenCalledWith(unsavedQuestion(edited.name));
    expect(queue.state.value).toEqual(removed ? [clean] : [clean, edited]);
  });

  it('removes the record whose button was pressed even when the queue changed during the question', async () => {
    const queue = heldQueue([clean, edited]);
    const other = record('other.pdf');
    await removeFromQueue(edited, queue.set, async () => {
      queue.set((q) => [other, ...q.reverse()]);
      return true;
    });
    expect(queue.state.value).toEqual([other, clean]);
  });
});
