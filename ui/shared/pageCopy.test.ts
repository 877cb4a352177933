import { PDFDocument } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { linkTargets, makeLinkedPdf } from '../testing/linkedPdf';
import { scratch, writeTemp } from '../testing/mergeTestSupport';
import { copyPagesToNewPdf, loadSourcePdf } from './pageCopy';
import { objectsOfType, pageObjects, pageTexts, qpdfCheck } from '../testing/testReaders';

const folder = scratch();
let counter = 0;
const saved = (bytes: Uint8Array) => writeTemp(folder, `copy-${++counter}.pdf`, bytes);

describe('copying pages into a new document', () => {
  it.each<[string, number[], string[], number[][]]>([
    // Page N links to N+1, to page 1 by a named destination and to the last page by a /Dests name.
    ['one page from the middle: every link leads away', [1], ['Page 2'], [[]]],
    ['the first two: links among them stay, named ones made explicit', [0, 1], ['Page 1', 'Page 2'], [[2, 1], [1]]],
    ['reversed, all pages: every link kept and pointed at the copies', [4, 3, 2, 1, 0], ['Page 5', 'Page 4', 'Page 3', 'Page 2', 'Page 1'], [[5, 5, 1], [1, 5, 1], [2, 5, 1], [3, 5, 1], [4, 5, 1]]],
    ['last and first', [4, 0], ['Page 5', 'Page 1'], [[2, 2, 1], [2, 1]]],
  ])('%s', async (_label, indices, texts, targets) => {
    const source = await loadSourcePdf(await makeLinkedPdf(5));
    const bytes = await copyPagesToNewPdf(source, indices);
    const path = saved(bytes);
    qpdfCheck(path);
    expect(pageObjects(path)).toEqual({ inTree: indices.length, inFile: indices.length });
    expect(pageTexts(path)).toEqual(texts);
    expect(await linkTargets(bytes)).toEqual(targets);
  });

  it('writes a font shared by every page once', async () => {
    const source = await loadSourcePdf(await makeLinkedPdf(12));
    const path = saved(await copyPagesToNewPdf(source, [11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0]));
    expect(objectsOfType(path, 'Font')).toBe(1);
  });

  it('gives a page picked twice two page objects with annotations of their own', async () => {
    const source = await loadSourcePdf(await makeLinkedPdf(3));
    const bytes = await copyPagesToNewPdf(source, [0, 1, 0]);
    const path = saved(bytes);
    qpdfCheck(path);
    expect(pageObjects(path)).toEqual({ inTree: 3, inFile: 3 });
    const doc = await PDFDocument.load(bytes);
    const annots = doc.getPages().map((page) => page.node.Annots()?.asArray().map(String));
    expect(annots[0]).not.toEqual(annots[2]);
    expect(objectsOfType(path, 'Font')).toBe(1);
    expect(await linkTargets(bytes)).toEqual([[2, 1], [1], [2, 1]]);
  });

  it('refuses a page index the source does not have', async () => {
    const source = await loadSourcePdf(await makeLinkedPdf(2));
    await expect(copyPagesToNewPdf(source, [2])).rejects.toThrow(/out of range/);
  });
});
