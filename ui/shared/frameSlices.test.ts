import { createCanvas } from '@napi-rs/canvas';
import { PDFDocument, rgb } from 'pdf-lib';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { openInNode } from '../testing/pdfjsNode';
import { createFrameSlices } from './frameSlices';
import { renderPageInto, type PageViewport, type PDFPageProxy } from './pageRender';

/** A clock the test moves, and frames that come when the test says. */
function manualFrames() {
  let time = 0;
  const frames: (() => void)[] = [];
  return {
    clock: { now: () => time, requestFrame: (callback: () => void) => void frames.push(callback) },
    advance: (ms: number) => void (time += ms),
    frame: () => frames.splice(0).forEach((callback) => callback()),
    asked: () => frames.length,
  };
}

describe('frame slices', () => {
  it('waits for a frame, then gives every page a slice each round in the order asked until the share is spent', () => {
    const frames = manualFrames();
    const slice = createFrameSlices(frames.clock, 40);
    const ran: string[] = [];
    // A page whose slices take 15 ms each and ask for the next, as PDF.js's do.
    const page = (name: string, slices: number) => {
      let left = slices;
      const next = () => {
        ran.push(name);
        frames.advance(15);
        if (--left > 0) queueMicrotask(() => slice(next));
      };
      slice(next);
    };
    return (async () => {
      page('a', 6);
      page('b', 1);
      expect(ran).toEqual([]);
      expect(frames.asked()).toBe(1);
      frames.frame();
      await new Promise((r) => setTimeout(r, 0));
      // 40 ms: a, b, then a until the share is spent; a's next waits for the next frame.
      expect(ran).toEqual(['a', 'b', 'a']);
      expect(frames.asked()).toBe(1);
      frames.frame();
      await new Promise((r) => setTimeout(r, 0));
      expect(ran).toEqual(['a', 'b', 'a', 'a', 'a', 'a']);
      frames.frame();
      await new Promise((r) => setTimeout(r, 0));
      expect(ran).toEqual(['a', 'b', 'a', 'a', 'a', 'a', 'a']);
      expect(frames.asked()).toBe(0);
    })();
  });

  it('runs one round a frame however long each slice takes', async () => {
    const frames = manualFrames();
    const slice = createFrameSlices(frames.clock, 40);
    const ran: string[] = [];
    for (const name of ['a', 'b', 'c']) {
      slice(() => {
        ran.push(name);
        frames.advance(50);
        queueMicrotask(() => slice(() => ran.push(`${name}2`)));
      });
    }
    frames.frame();
    await new Promise((r) => setTimeout(r, 0));
    expect(ran).toEqual(['a', 'b', 'c']);
    frames.frame();
    expect(ran).toEqual(['a', 'b', 'c', 'a2', 'b2', 'c2']);
  });
});

/** A page of many small filled squares: PDF.js draws it in many slices. */
async function busyPage(): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const page = doc.addPage([600, 800]);
  for (let i = 0; i < 6000; i++) {
    page.drawRectangle({ x: (i * 7) % 590, y: ((i * 13) % 790) + (i % 3), width: 5, height: 5, color: rgb((i % 5) / 5, 0.2, 0.4) });
  }
  return doc.save();
}

describe('renderPageInto in a window', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('draws a page whole in fewer frames than slices, with nothing drawn before the first frame', async () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal('window', globalThis);
    vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
    const pdf = await openInNode(await busyPage());
    const page = (await pdf.getPage(1)) as unknown as PDFPageProxy;
    const viewport = page.getViewport({ scale: 2 }) as PageViewport;
    const canvas = createCanvas(1, 1);
    const task = renderPageInto(canvas as unknown as HTMLCanvasElement, page, viewport);
    let slices = 0;
    const shared = task.onContinue!;
    task.onContinue = (next: () => void) => {
      slices++;
      shared(next);
    };
    let done = false;
    void task.promise.then(() => (done = true));
    const inked = () => {
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      let count = 0;
      for (let i = 0; i < pixels.length; i += 4) if (pixels[i + 2] < 250) count++;
      return count;
    };
    while (frames.length === 0) await new Promise((r) => setTimeout(r, 5));
    await new Promise((r) => setTimeout(r, 50));
    expect(inked()).toBe(0);
    let frameCount = 0;
    // Frames come only when the test gives them; the render waits meanwhile.
    while (!done) {
      await new Promise((r) => setTimeout(r, 5));
      const due = frames.splice(0);
      if (due.length === 0) continue;
      frameCount++;
      due.forEach((callback) => callback(performance.now()));
    }
    await task.promise;
    expect(frameCount).toBeGreaterThan(0);
    expect(slices).toBeGreaterThan(frameCount);
    // Drawn whole: the last squares are on the canvas.
    expect(inked()).toBeGreaterThan(6000 * 40);
    await pdf.loadingTask.destroy();
  });
});
