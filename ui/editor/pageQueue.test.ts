import { describe, expect, it, vi } from 'vitest';
import type { PDFDocumentProxy } from '../shared/pageRender';
import { DroppedRead, getPageInTurn, holdBackgroundReads, whenNoPageDraws } from './pageQueue';

/** A document whose pages answer at once. */
function fakeDocument() {
  const doc = { getPage: vi.fn(async () => ({})) };
  return doc as typeof doc & PDFDocumentProxy;
}

const settle = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

describe('the page queue of a document', () => {
  it('reads background pages only while no page is being drawn', async () => {
    const doc = fakeDocument();
    let endDraw!: () => void;
    holdBackgroundReads(doc, new Promise<void>((resolve) => (endDraw = resolve)));
    const read = getPageInTurn(doc, 5, () => true);
    await settle();
    expect(doc.getPage).not.toHaveBeenCalled();
    endDraw();
    await read;
    expect(doc.getPage).toHaveBeenCalledWith(5);
  });

  it('lets a page drawn ahead start only once no page draws, a draw begun in the same task included', async () => {
    const doc = fakeDocument();
    let idle = false;
    void whenNoPageDraws(doc).then(() => (idle = true));
    // Another page's draw, held in the same task after the wait was asked for.
    let endDraw!: () => void;
    holdBackgroundReads(doc, new Promise<void>((resolve) => (endDraw = resolve)));
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(idle).toBe(false);
    endDraw();
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(idle).toBe(true);
  });

  it('leaves a read nobody wants any more unread, and goes on with the others', async () => {
    const doc = fakeDocument();
    let endDraw!: () => void;
    holdBackgroundReads(doc, new Promise<void>((resolve) => (endDraw = resolve)));
    let viewerShown = true;
    const dropped = getPageInTurn(doc, 2, () => viewerShown);
    const kept = getPageInTurn(doc, 3, () => true);
    viewerShown = false;
    endDraw();
    await expect(dropped).rejects.toBeInstanceOf(DroppedRead);
    await kept;
    expect(doc.getPage.mock.calls).toEqual([[3]]);
  });
});
