import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PDFDocumentProxy } from './pageRender';
import { createShelf, type PdfLoading } from './documentShelf';
import type { FileVersion } from './sourceVersion';

const REST = 1000;

/** A shelf over opens that are counted and files whose versions the test sets. */
function shelfOver() {
  const versions = new Map<string, FileVersion>();
  const failing = new Set<string>();
  const opens: { path: string; destroyed: boolean; doc: PDFDocumentProxy }[] = [];
  const take = createShelf({
    open: (path) => {
      const doc = { path, serial: opens.length } as unknown as PDFDocumentProxy;
      const promise = failing.has(path) ? Promise.reject(new Error('damaged')) : Promise.resolve(doc);
      promise.catch(() => undefined);
      const opened = { path, destroyed: false, doc };
      opens.push(opened);
      return { promise, destroy: async () => void (opened.destroyed = true) } satisfies PdfLoading;
    },
    versionOf: async (path) => {
      const version = versions.get(path);
      if (!version) throw new Error(`no file at ${path}`);
      return version;
    },
    restMs: REST,
  });
  const stand = (path: string, mtime: number) => versions.set(path, { dev: 1, ino: 1, size: 10, mtime });
  return { take, opens, stand, failing };
}

describe('document shelf', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('hands the document a view holds to the next view of the unchanged file, and opens a changed file afresh', async () => {
    const { take, opens, stand } = shelfOver();
    stand('/a.pdf', 1);
    const first = take('/a.pdf');
    const second = take('/a.pdf');
    expect(await second.promise).toBe(await first.promise);
    expect(opens).toHaveLength(1);

    stand('/a.pdf', 2);
    const third = take('/a.pdf');
    expect(await third.promise).not.toBe(await first.promise);
    expect(opens).toHaveLength(2);
    // The old document still serves its holders.
    expect(opens[0].destroyed).toBe(false);
  });

  it('keeps a document nobody holds for a while, then destroys it', async () => {
    const { take, opens, stand } = shelfOver();
    stand('/a.pdf', 1);
    const viewer = take('/a.pdf');
    const doc = await viewer.promise;
    await viewer.destroy();
    await vi.advanceTimersByTimeAsync(REST / 2);
    expect(opens[0].destroyed).toBe(false);
    // Taken again while resting: kept as long as it is held, past the rest.
    const grid = take('/a.pdf');
    expect(await grid.promise).toBe(doc);
    await vi.advanceTimersByTimeAsync(REST * 2);
    expect(opens[0].destroyed).toBe(false);
    await grid.destroy();
    await grid.destroy();
    await vi.advanceTimersByTimeAsync(REST - 1);
    expect(opens[0].destroyed).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(opens[0].destroyed).toBe(true);
    // Gone from the shelf: the next view opens the file again.
    await take('/a.pdf').promise;
    expect(opens).toHaveLength(2);
  });

  it('rests one document at a time, and drops one whose file changed as soon as nobody holds it', async () => {
    const { take, opens, stand } = shelfOver();
    stand('/a.pdf', 1);
    stand('/b.pdf', 1);
    const a = take('/a.pdf');
    const b = take('/b.pdf');
    await Promise.all([a.promise, b.promise]);
    await a.destroy();
    await b.destroy();
    expect(opens.map((o) => o.destroyed)).toEqual([true, false]);

    stand('/b.pdf', 2);
    await take('/b.pdf').promise;
    expect(opens.map((o) => o.destroyed)).toEqual([true, true, false]);
  });

  it('never hands out a failed open again, nor shares a file whose state cannot be read', async () => {
    const { take, opens, stand, failing } = shelfOver();
    stand('/a.pdf', 1);
    failing.add('/a.pdf');
    const first = take('/a.pdf');
    await expect(first.promise).rejects.toThrow('damaged');
    failing.delete('/a.pdf');
    const second = take('/a.pdf');
    expect(await second.promise).toBe(opens[1].doc);
    await first.destroy();
    expect(opens[0].destroyed).toBe(true);

    // No state to compare later: each view opens its own, destroyed when let go.
    const one = take('/gone.pdf');
    const two = take('/gone.pdf');
    await Promise.all([one.promise, two.promise]);
    expect(opens).toHaveLength(4);
    await one.destroy();
    expect(opens[2].destroyed).toBe(true);
    expect(opens[3].destroyed).toBe(false);
  });

  it('lets go of a hold dropped before its document came, which then opens nothing for it', async () => {
    const { take, opens, stand } = shelfOver();
    stand('/a.pdf', 1);
    const dropped = take('/a.pdf');
    await dropped.destroy();
    await expect(dropped.promise).rejects.toThrow(/closed while it was loading/);
    expect(opens).toHaveLength(0);
  });

  it('renews the document of its only holder, which the old one serves until retired, and nobody else\'s', async () => {
    const { take, opens, stand, failing } = shelfOver();
    stand('/a.pdf', 1);
    const viewer = take('/a.pdf');
    const old = await viewer.promise;
    const renewal = await viewer.renew!();
    expect(renewal?.doc).toBe(opens[1].doc);
    expect(opens[0].destroyed).toBe(false);
    // The next view takes the fresh document.
    const grid = take('/a.pdf');
    expect(await grid.promise).toBe(renewal!.doc);
    await Promise.all([renewal!.retire(), renewal!.retire()]);
    expect(opens[0].destroyed).toBe(true);
    expect(old).not.toBe(renewal!.doc);

    // Shared, its file changed, or its fresh open failed: the document stays.
    expect(await viewer.renew!()).toBeNull();
    await grid.destroy();
    stand('/a.pdf', 2);
    expect(await viewer.renew!()).toBeNull();
    stand('/a.pdf', 1);
    failing.add('/a.pdf');
    expect(await viewer.renew!()).toBeNull();
    expect(opens).toHaveLength(3);
    expect(opens[2].destroyed).toBe(true);
    failing.delete('/a.pdf');

    // Let go of while renewing: nothing is renewed, and the hold's own document rests.
    const late = viewer.renew!();
    await viewer.destroy();
    expect(await late).toBeNull();
    expect(opens.filter((o) => !o.destroyed)).toEqual([opens[1]]);
    await vi.advanceTimersByTimeAsync(REST);
    expect(opens[1].destroyed).toBe(true);
  });
});
