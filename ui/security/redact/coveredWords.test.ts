import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { A4, OPEN, occurrences, SECRET, STRINGS_BOX, writeStringsPdf } from '../../../tests/fixtures/redact/make.mjs';
import { nodeSurfaces, openInNode } from '../../testing/pdfjsNode';
import { qpdfCheck, run, scratch, writeTemp } from '../../testing/watermarkTestSupport';
import { cleanedLine, wordsOf } from './coveredWords';
import { pictureFit, redactWithReport, type RedactBox } from './redactEngine';

const pictures = { open: openInNode, surfaces: nodeSurfaces };
const fit = pictureFit(A4[0], A4[1]);
const over = ({ left, bottom, right, top }: typeof STRINGS_BOX): RedactBox => ({
  id: 'b',
  pageIndex: 0,
  x: fit.left + left * fit.scale,
  y: fit.top + (A4[1] - top) * fit.scale,
  width: (right - left) * fit.scale,
  height: (top - bottom) * fit.scale,
  config: { fillColor: '#000000', overlayText: '' },
});

describe('covered words', () => {
  it.each([
    ['Zanzibar42, or not?', ['zanzibar42', 'or', 'not']],
    ['Größe – ÉTÉ', ['größe', 'été']],
    ['  ', []],
  ])('the words of %j', (text, words) => {
    expect(wordsOf(text)).toEqual(words);
  });

  it.each([
    [[], null],
    [[['outline title', 1]], 'Also taken out of the file because they held covered words: 1 outline title.'],
    [[['XMP metadata', 1], ['script', 2], ['document information entry', 2]], 'Also taken out of the file because they held covered words: XMP metadata, 2 document information entries, 2 scripts.'],
  ] as Array<[Array<[string, number]>, string | null]>)('the panel line for %j', (cleaned, line) => {
    expect(cleanedLine(cleaned)).toBe(line);
  });

  it.each([
    ['each object on its own', (path: string) => path],
    ['its objects packed into object streams', (path: string) => {
      const packed = path.replace(/\.pdf$/, '-packed.pdf');
      run('qpdf', ['--object-streams=generate', path, packed]);
      return packed;
    }],
  ])('a word under a box leaves every string of the file that held it, and the panel is told which; strings without it stay (%s)', async (_, layout) => {
    const source = layout(await writeStringsPdf(join(scratch(), 'strings.pdf')));
    // The fixture holds the secret in each place, so its absence below means something.
    expect(occurrences(source, [SECRET])[SECRET]).toBeGreaterThanOrEqual(9);
    const { pdf, cleaned } = await redactWithReport(new Uint8Array(readFileSync(source)), [over(STRINGS_BOX)], pictures);
    const path = writeTemp(pdf);
    qpdfCheck(path);
    expect(occurrences(path, [SECRET, OPEN])).toEqual({ [SECRET]: 0, [OPEN]: occurrences(source, [OPEN])[OPEN] });
    expect(Object.fromEntries(cleaned)).toEqual({
      'outline title': 1,
      'alternate text': 1,
      'annotation text': 1,
      script: 2,
      'form value': 1,
      'document information entry': 2,
      'XMP metadata': 1,
    });
    // The words beside the secret on its line were not under the box: strings holding them alone would stay.
    expect(run('pdftotext', [path, '-'])).toMatch(/Code\s+here/);
  });
});
