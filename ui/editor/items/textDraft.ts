// A text while it is being edited. It lives with its page editor, not in the
// edit store: only the finished text is committed, as one step, so undo never
// reopens an edit field and redo keeps its steps. Undo, redo and a switch of
// document first finish an open edit, and so does the page editor's removal.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { PageData, PageUpdater, UserText } from '../model/editStore';
import type { TextDraft, TextDraftControl } from '../model/pageFrame';
import { finishedText } from './itemRules';

export type { TextDraft, TextDraftControl };

/** What ending an edit does to the page; the page stays as it was when nothing changed. */
export function finishDraft(draft: TextDraft): PageUpdater {
  const done: UserText = { ...draft.text, text: finishedText(draft.text.text), isEditing: false };
  return (page: PageData): PageData => {
    if (draft.isNew) {
      return {
        ...page,
        userTexts: [...page.userTexts, done],
        ...(draft.cover && { coverRects: [...(page.coverRects ?? []), draft.cover] }),
      };
    }
    const before = page.userTexts.find((t) => t.id === done.id);
    if (!before || before.text === done.text) return page;
    return { ...page, userTexts: page.userTexts.map((t) => (t.id === done.id ? { ...t, text: done.text } : t)) };
  };
}

/** The page's texts as shown: the one being edited in place of its stored self, or after the others when new. */
export function textsWithDraft(texts: readonly UserText[], draft: TextDraft | null): readonly UserText[] {
  if (!draft) return texts;
  const editing = { ...draft.text, isEditing: true };
  return draft.isNew ? [...texts, editing] : texts.map((t) => (t.id === editing.id ? editing : t));
}

/** The page with the text of that id turned from one colour to another; the same page otherwise. */
export const recolored = (id: number, from: string, color: string): PageUpdater => (page) =>
  page.userTexts.some((t) => t.id === id && t.color === from && from !== color)
    ? { ...page, userTexts: page.userTexts.map((t) => (t.id === id ? { ...t, color } : t)) }
    : page;

export function useTextDraft(
  pageNumber: number,
  updatePageData: (pageNumber: number, updater: PageUpdater, commit?: boolean) => void,
  holdPending: (settle: () => void) => () => void,
  amendPageData: (pageNumber: number, updater: PageUpdater) => void,
): TextDraftControl {
  const [draft, setDraft] = useState<TextDraft | null>(null);
  // Read by undo and by blur, which can come before the next render.
  const latest = useRef<TextDraft | null>(null);
  const target = useRef({ pageNumber, updatePageData, amendPageData });
  target.current = { pageNumber, updatePageData, amendPageData };

  const [control] = useState<TextDraftControl>(() => {
    const finish = () => {
      const open = latest.current;
      if (!open) return;
      latest.current = null;
      setDraft(null);
      target.current.updatePageData(target.current.pageNumber, finishDraft(open), true);
    };
    return {
      draft: null,
      finish,
      open: (next) => {
        finish();
        latest.current = next;
        setDraft(next);
      },
      type: (text) => {
        const open = latest.current;
        if (!open) return;
        latest.current = { ...open, text: { ...open.text, text } };
        setDraft(latest.current);
      },
      recolor: (id, from, color) => {
        const open = latest.current;
        if (open?.text.id === id) {
          if (open.text.color !== from) return;
          latest.current = { ...open, text: { ...open.text, color } };
          setDraft(latest.current);
        } else {
          target.current.amendPageData(target.current.pageNumber, recolored(id, from, color));
        }
      },
    };
  });

  const isOpen = draft !== null;
  useEffect(() => (isOpen ? holdPending(control.finish) : undefined), [isOpen, holdPending, control]);
  // Before the viewer binds another document or the page goes, the open edit is kept.
  useLayoutEffect(() => () => control.finish(), [control]);

  return { ...control, draft };
}
