import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PDFDocumentProxy } from '../shared/pageRender';
import { getPageInTurn, holdBackgroundReads, REST_MS } from './pageQueue';

/** A document whose pages answer at once and whose cleanups are counted. */
function fakeDocument() {
  const page = { commonObjs: { has: () => false, get: () => undefined, *[Symbol.iterator]() {} } };
  const doc = { getPage: vi.fn(async () => page), cleanup: vi.fn(async () => undefined) };
  return doc as typeof doc & PDFDocumentProxy;
}

const settle = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

describe('the page queue of a document', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('reads background pages only while no page is being drawn', async () => {
    const doc = fakeDocument();
    let endDraw!: () => void;
    holdBackgroundReads(doc, new Promise<void>((resolve) => (endDraw = resolve)));
    const read = getPageInTurn(doc, 5);
    await settle();
    expect(doc.getPage).not.toHaveBeenCalled();
    endDraw();
    await read;
    expect(doc.getPage).toHaveBeenCalledWith(5);
  });

  it('lets the library\'s caches go once the view has rested after a draw, and only then', async () => {
    const doc = fakeDocument();
    let endDraw!: () => void;
    holdBackgroundReads(doc, new Promise<void>((resolve) => (endDraw = resolve)));
    await vi.advanceTimersByTimeAsync(REST_MS * 3);
    expect(doc.cleanup, 'not while a page is drawn').not.toHaveBeenCalled();
    endDraw();
    await vi.advanceTimersByTimeAsync(REST_MS / 2);
    // A draw begun before the rest ends starts the wait again.
    let endSecond!: () => void;
    holdBackgroundReads(doc, new Promise<void>((resolve) => (endSecond = resolve)));
    await vi.advanceTimersByTimeAsync(REST_MS);
    expect(doc.cleanup).not.toHaveBeenCalled();
    endSecond();
    await vi.advanceTimersByTimeAsync(REST_MS + 10);
    expect(doc.cleanup).toHaveBeenCalledTimes(1);
    // Nothing drawn since: nothing more to let go.
    await vi.advanceTimersByTimeAsync(REST_MS * 5);
    expect(doc.cleanup).toHaveBeenCalledTimes(1);
  });

  it('keeps going when the library refuses to let go while a page draws', async () => {
    const doc = fakeDocument();
    doc.cleanup.mockRejectedValueOnce(new Error('startCleanup: Page 3 is currently rendering.'));
    holdBackgroundReads(doc, Promise.resolve());
    await vi.advanceTimersByTimeAsync(REST_MS + 10);
    holdBackgroundReads(doc, Promise.resolve());
    await vi.advanceTimersByTimeAsync(REST_MS + 10);
    expect(doc.cleanup).toHaveBeenCalledTimes(2);
    expect(await getPageInTurn(doc, 2)).toBeDefined();
  });
});
