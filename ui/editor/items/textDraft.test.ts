import { describe, expect, it } from 'vitest';
import { EMPTY_PAGE, type PageData, type UserText } from '../model/editStore';
import { finishDraft, recolored, textsWithDraft } from './textDraft';

const text = (id: number, words: string, extra: Partial<UserText> = {}): UserText => ({
  id, text: words, x: 1, y: 2, width: 100, height: 20, isEditing: false, ...extra,
});
const page = (...texts: UserText[]): PageData => ({ ...EMPTY_PAGE, userTexts: texts });
const cover = { id: 4, left: 0, top: 0, width: 10, height: 10 };

describe('ending an edit', () => {
  it.each([
    ['a new text joins the page, not editing', { text: text(5, 'Hi', { isEditing: true }), isNew: true }, page(text(1, 'a')), ['a', 'Hi']],
    ['a new text left blank becomes Sample Text', { text: text(5, '  '), isNew: true }, page(), ['Sample Text']],
    ['an edited text takes what was typed', { text: text(1, 'changed'), isNew: false }, page(text(1, 'a'), text(2, 'b')), ['changed', 'b']],
  ])('%s', (_, draft, before, words) => {
    const after = finishDraft(draft)(before);
    expect(after.userTexts.map((t) => t.text)).toEqual(words);
    expect(after.userTexts.every((t) => !t.isEditing)).toBe(true);
  });

  it('leaves the page as it was when the text did not change or is gone', () => {
    const before = page(text(1, 'same'));
    expect(finishDraft({ text: text(1, 'same'), isNew: false })(before)).toBe(before);
    expect(finishDraft({ text: text(8, 'other'), isNew: false })(before)).toBe(before);
  });

  it('adds a rewritten text and the cover over its run together', () => {
    const after = finishDraft({ text: text(5, 'New'), isNew: true, cover })(page());
    expect(after.coverRects).toEqual([cover]);
    expect(after.userTexts.map((t) => t.id)).toEqual([5]);
  });
});

describe('texts shown while one is edited', () => {
  it('puts the edit in place of its text, or after the others when new', () => {
    const texts = [text(1, 'a'), text(2, 'b')];
    expect(textsWithDraft(texts, null)).toBe(texts);
    expect(textsWithDraft(texts, { text: text(2, 'bb'), isNew: false }).map((t) => [t.text, t.isEditing])).toEqual([['a', false], ['bb', true]]);
    expect(textsWithDraft(texts, { text: text(3, 'c'), isNew: true }).map((t) => [t.id, t.isEditing])).toEqual([[1, false], [2, false], [3, true]]);
  });
});

describe('a colour read later', () => {
  it.each([
    ['turns the text from the first reading to the finer one', '#2d2d2d', '#000000', '#000000'],
    ['leaves a colour the user chose meanwhile', '#2d2d2d', '#000000', '#dc2626'],
  ])('%s', (_, from, finer, shown) => {
    const before = page(text(1, 'a', { color: shown === '#dc2626' ? shown : from }));
    const after = recolored(1, from, finer)(before);
    expect(after.userTexts[0].color).toBe(shown);
    if (shown === '#dc2626') expect(after).toBe(before);
  });
});
