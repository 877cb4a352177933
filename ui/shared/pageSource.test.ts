import { PDFDocument } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { overChannel } from '../testing/engines';
import { pageCopyEngines } from './pageCopyWorker';
import { openPageSource } from './pageSource';

async function pdfOfWidths(widths: number[]) {
  const doc = await PDFDocument.create();
  for (const width of widths) doc.addPage([width, 100]);
  return doc.save();
}
const widthsOf = async (bytes: Uint8Array) => (await PDFDocument.load(bytes)).getPages().map((page) => page.getWidth());

describe('openPageSource', () => {
  it('loads once and makes one copy after another, each of the pages asked for', async () => {
    const source = await openPageSource(overChannel(pageCopyEngines), await pdfOfWidths([100, 200, 300]));
    expect(source.pageCount).toBe(3);
    expect(await widthsOf(await source.copy([2, 0]))).toEqual([300, 100]);
    expect(await widthsOf(await source.copy([1]))).toEqual([200]);
    await source.close();
  });

  it('may ask for the next copy before the last is taken; closing meanwhile delivers it and ends the run', async () => {
    const source = await openPageSource(overChannel(pageCopyEngines), await pdfOfWidths([100, 200]));
    const first = await source.copy([0]);
    const second = source.copy([1]);
    const ended = source.close();
    expect(await widthsOf(await second)).toEqual([200]);
    await expect(ended).resolves.toBeUndefined();
    expect(await widthsOf(first)).toEqual([100]);
    await expect(source.copy([0])).rejects.toThrow('The source is closed');
  });

  it('rejects the opening for a source the library refuses, and a copy the engine fails', async () => {
    await expect(openPageSource(overChannel(pageCopyEngines), new TextEncoder().encode('not a PDF'))).rejects.toThrow(/PDF/);
    const source = await openPageSource(overChannel(pageCopyEngines), await pdfOfWidths([100]));
    await expect(source.copy([5])).rejects.toThrow();
    await expect(source.close()).rejects.toThrow();
  });
});
