import { describe, expect, it } from 'vitest';
import type { PDFDocumentProxy } from './pageRender';
import { createPageRelease } from './pageRelease';

const AFTER = 1000;

/** A clock the test moves by hand, and a document that counts its pages' cleanups. */
function setUp() {
  let time = 0;
  const timers: { at: number; run: () => void }[] = [];
  const release = createPageRelease(
    {
      now: () => time,
      later: (run, ms) => {
        timers.push({ at: time + ms, run });
        return 0 as unknown as ReturnType<typeof setTimeout>;
      },
    },
    AFTER,
  );
  const cleaned: number[] = [];
  let destroyed = false;
  const doc = {
    getPage: (n: number) => {
      if (destroyed) throw new Error('Transport destroyed');
      return Promise.resolve({ cleanup: () => void cleaned.push(n) });
    },
  } as unknown as PDFDocumentProxy;
  const advance = async (ms: number) => {
    time += ms;
    for (;;) {
      const due = timers.findIndex((timer) => timer.at <= time);
      if (due < 0) break;
      timers.splice(due, 1)[0].run();
    }
    await new Promise((r) => setTimeout(r, 0));
  };
  return { release, doc, cleaned, advance, destroy: () => void (destroyed = true) };
}

describe('page release', () => {
  it('cleans a page up a moment after the last view showing it went, not while another shows it', async () => {
    const { release, doc, cleaned, advance } = setUp();
    const viewer = release(doc, 1);
    const grid = release(doc, 1);
    viewer();
    viewer();
    await advance(AFTER * 3);
    expect(cleaned).toEqual([]);
    grid();
    await advance(AFTER - 1);
    expect(cleaned).toEqual([]);
    await advance(1);
    expect(cleaned).toEqual([1]);
  });

  it('keeps what a page holds when it is shown again before its moment is up', async () => {
    const { release, doc, cleaned, advance } = setUp();
    release(doc, 1)();
    release(doc, 2)();
    await advance(AFTER / 2);
    const again = release(doc, 1);
    await advance(AFTER);
    expect(cleaned).toEqual([2]);
    again();
    await advance(AFTER * 2);
    expect(cleaned).toEqual([2, 1]);
  });

  it('cleans nothing of a destroyed document, whose pages cannot be asked for', async () => {
    const { release, doc, cleaned, advance, destroy } = setUp();
    release(doc, 3)();
    destroy();
    await advance(AFTER * 2);
    expect(cleaned).toEqual([]);
  });
});
