// Merged files as independent readers see them: qpdf checks the structure and
// reads the outline, poppler the pages, their sizes and their text.
import { beforeAll, describe, expect, it } from 'vitest';
import { A4, LETTER, mergePdfs, ORIGINAL_SIZES, type PageSize } from './mergeEngine';
import { makePdf, run, scratch, source, writeTemp } from '../../testing/mergeTestSupport';

const TITLES = ['Report (draft.pdf', 'back\\slash).pdf', 'Zürich 報告 ✓.pdf'];

function pageSizes(path: string): PageSize[] {
  const info = run('pdfinfo', ['-f', '1', '-l', '999', path]);
  return [...info.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => [Number(m[1]), Number(m[2])]);
}

function outline(path: string): Array<[string, number]> {
  const json = JSON.parse(run('qpdf', ['--json=2', '--json-key=outlines', path]));
  return json.outlines.map((item: { title: string; destpageposfrom1: number; kids: unknown[] }) => {
    expect(item.kids).toEqual([]);
    return [item.title, item.destpageposfrom1];
  });
}

const pageText = (path: string, page: number) =>
  run('pdftotext', ['-f', String(page), '-l', String(page), path, '-']).trim();

describe.each([ORIGINAL_SIZES, 'Fit to Letter'])('a merge of three documents with bookmarks and padding, %s', (normalizeSize) => {
  let path: string;
  beforeAll(async () => {
    const sources = [
      source(TITLES[0], await makePdf([A4, A4, A4], 'First')),
      source(TITLES[1], await makePdf([[300, 300], [300, 300]], 'Second')),
      source(TITLES[2], await makePdf([LETTER], 'Third')),
    ];
    const bytes = await mergePdfs(sources, { addBookmarks: true, addBlankPages: true, normalizeSize });
    path = writeTemp(scratch(), 'merged.pdf', bytes);
  });

  it('passes qpdf --check', () => {
    expect(run('qpdf', ['--check', path])).toMatch(/No syntax or stream encoding errors found/);
  });

  it('has the padded pages in order, sized as the option says', () => {
    const placed = normalizeSize === ORIGINAL_SIZES ? [A4, A4, A4, A4, [300, 300], [300, 300], LETTER, A4] : [LETTER, LETTER, LETTER, A4, LETTER, LETTER, LETTER, A4];
    expect(pageSizes(path)).toEqual(placed);
    const texts = [1, 2, 3, 4, 5, 6, 7, 8].map((page) => pageText(path, page));
    expect(texts).toEqual(['First 1', 'First 2', 'First 3', '', 'Second 1', 'Second 2', 'Third 1', '']);
  });

  it('has one outline item per document, titled by its file name, on its first page', () => {
    expect(outline(path)).toEqual([
      [TITLES[0], 1],
      [TITLES[1], 5],
      [TITLES[2], 7],
    ]);
  });

  it('names Brannock as creator and producer', () => {
    const info = run('pdfinfo', [path]);
    expect(info).toMatch(/^Creator:\s+Brannock$/m);
    expect(info).toMatch(/^Producer:\s+Brannock$/m);
  });
});
