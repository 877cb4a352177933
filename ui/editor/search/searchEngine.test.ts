import { PDFDocument, StandardFonts } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { overChannel } from '../../testing/engines';
import { openInNode } from '../../testing/pdfjsNode';
import { findHits, markedParts, pageTextOf, searchDocument, snippetAt } from './searchEngine';
import { searchEnginesWith } from './engine';

const loose = { matchCase: false, wholeWord: false };
const words = { matchCase: false, wholeWord: true };

describe('page text and hits', () => {
  it.each([
    [[{ str: 'Hel' }, { str: 'lo' }], 'Hel lo'],
    [[{ str: 'a' }, { str: '' }, { str: 'b' }], 'a  b'],
    [[{ str: 'one' }, {}], 'one '],
  ])('joins %j as %j', (items, text) => {
    expect(pageTextOf(items)).toBe(text);
  });

  it.each([
    ['aaaa', 'aa', loose, [0, 1, 2]],
    ['x (a y [x a+b', '(a', loose, [2]],
    ['x (a y [x a+b', '[x', loose, [7]],
    ['x (a y [x a+b', 'a+b', loose, [10]],
    ['The CAT', 'cat', loose, [4]],
    ['The CAT', 'cat', { matchCase: true, wholeWord: false }, []],
    ['the cat.', 'cat', words, [4]],
    ['(cat)', 'cat', words, [1]],
    ['cats cat5 5cat', 'cat', words, []],
    ['cat at the start', 'cat', words, [0]],
    ['café caté', 'caf', words, [0]],
    ['a b  c', ' c', loose, [4]],
    ['abc', '', loose, []],
  ])('%j holds %j at %j (%o)', (text, needle, options, hits) => {
    expect(findHits(text, needle, options)).toEqual(hits);
  });

  const hundred = 'x'.repeat(10) + 'needle' + 'y'.repeat(84);
  it.each([
    [hundred, 10, 6, hundred.slice(0, 46) + '...'],
    [hundred, 70, 6, '...' + hundred.slice(40)],
    ['short text', 0, 5, 'short text'],
    [hundred, 40, 6, '...' + hundred.slice(10, 76) + '...'],
  ])('cuts the snippet of the hit at %#', (text, at, length, snippet) => {
    expect(snippetAt(text, at, length)).toBe(snippet);
  });

  it.each([
    ['A cat or Cat', 'cat', false, [['A ', false], ['cat', true], [' or ', false], ['Cat', true]]],
    ['A cat or Cat', 'Cat', true, [['A cat or ', false], ['Cat', true]]],
    ['f(a) and (a', '(a', false, [['f', false], ['(a', true], [') and ', false], ['(a', true]]],
    ['no marks', '', false, [['no marks', false]]],
  ] as const)('marks %j with %j (case %s)', (snippet, input, matchCase, parts) => {
    expect(markedParts(snippet, input, matchCase)).toEqual(parts.map(([text, marked]) => ({ text, marked })));
  });
});

describe('searching a document', () => {
  it('lists hits by page and position with the configuration used', async () => {
    const made = await PDFDocument.create();
    const font = await made.embedFont(StandardFonts.Helvetica);
    for (const line of ['The Cat sat with the cat.', 'No feline here.', 'cats, (cat) and cat5']) {
      made.addPage([400, 200]).drawText(line, { x: 20, y: 100, size: 12, font });
    }
    const pdfDoc = await openInNode(await made.save());

    const anyCase = await searchDocument(pdfDoc, 'CAT', loose);
    expect(anyCase.config).toEqual({ query: 'cat', matchCase: false, wholeWord: false });
    expect(anyCase.results).toEqual([
      { pageNumber: 1, textSnippet: 'The Cat sat with the cat.' },
      { pageNumber: 1, textSnippet: 'The Cat sat with the cat.' },
      { pageNumber: 3, textSnippet: 'cats, (cat) and cat5' },
      { pageNumber: 3, textSnippet: 'cats, (cat) and cat5' },
      { pageNumber: 3, textSnippet: 'cats, (cat) and cat5' },
    ]);
    const exact = await searchDocument(pdfDoc, 'cat', { matchCase: true, wholeWord: true });
    expect(exact.results.map((r) => r.pageNumber)).toEqual([1, 3]);
    expect(exact.config).toEqual({ query: 'cat', matchCase: true, wholeWord: true });
  });
});

describe('searching in a worker', () => {
  it('gives the hits of the document as read on the page, and fails on a file that is no PDF', async () => {
    const made = await PDFDocument.create();
    const font = await made.embedFont(StandardFonts.Helvetica);
    for (const line of ['a cat', 'none', 'cat d cat e']) made.addPage([300, 100]).drawText(line, { x: 10, y: 50, size: 12, font });
    const bytes = await made.save();
    const engine = overChannel(searchEnginesWith(openInNode));
    const found = await engine('searchText', { source: bytes.slice(), input: 'CAT', options: loose }, {});
    expect(found).toEqual(await searchDocument(await openInNode(bytes), 'CAT', loose));
    expect(found.results.map((r) => r.pageNumber)).toEqual([1, 3, 3]);
    await expect(engine('searchText', { source: new TextEncoder().encode('not a pdf'), input: 'x', options: loose }, {})).rejects.toThrow();
  });
});
