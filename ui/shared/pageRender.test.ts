import { createCanvas } from '@napi-rs/canvas';
import { PDFDocument, rgb } from 'pdf-lib';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { openInNode } from '../testing/pdfjsNode';
import { renderPageInto, type PDFPageProxy, type PageViewport } from './pageRender';

/** A page of many small filled squares: its drawing takes PDF.js several slices. */
async function busyPage(): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const page = doc.addPage([600, 800]);
  for (let i = 0; i < 6000; i++) {
    page.drawRectangle({ x: (i * 7) % 590, y: ((i * 13) % 790) + (i % 3), width: 5, height: 5, color: rgb((i % 5) / 5, 0.2, 0.4) });
  }
  return doc.save();
}

describe('renderPageInto', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('draws a page through all its slices while the window gives no frames', async () => {
    // A window whose frames never come, as on a machine too busy to paint.
    const frameRequests = vi.fn(() => 0);
    vi.stubGlobal('window', globalThis);
    vi.stubGlobal('requestAnimationFrame', frameRequests);
    const pdf = await openInNode(await busyPage());
    const page = (await pdf.getPage(1)) as unknown as PDFPageProxy;
    const viewport = page.getViewport({ scale: 1 }) as PageViewport;
    const canvas = createCanvas(1, 1);
    let slices = 0;
    const task = renderPageInto(canvas as unknown as HTMLCanvasElement, page, viewport);
    const next = task.onContinue!;
    task.onContinue = (resume: () => void) => {
      slices++;
      next(resume);
    };
    await task.promise;
    expect(slices).toBeGreaterThan(1);
    expect(frameRequests).not.toHaveBeenCalled();
    // Drawn whole: the last squares drawn are on the canvas.
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let inked = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i + 2] < 250) inked++;
    expect(inked).toBeGreaterThan(6000 * 10);
    await pdf.loadingTask.destroy();
  });
});
