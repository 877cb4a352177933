import { PDFHexString, PDFString } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { decodedString, mayName, parseObjectText, replacedSpans, scanObjectText, spells } from './objectText';

const scan = (text: string) => {
  const found = { refs: [] as string[], strings: [] as string[], names: [] as string[] };
  scanObjectText(new Uint8Array(Buffer.from(text, 'latin1')), {
    ref: (n, g) => found.refs.push(`${n} ${g}`),
    string: (value, hex) => found.strings.push(decodedString(value, hex)),
    name: (name) => found.names.push(name),
  });
  return found;
};

describe('an object read from its text', () => {
  it.each([
    ['references in a dictionary and an array', '<</Pages 2 0 R/Kids[3 0 R 14 2 R]>>', ['2 0', '3 0', '14 2']],
    ['references across lines and blank runs', '[ 5\n0\r\nR 6 0 R]', ['5 0', '6 0']],
    ['no reference in a string that reads like one, escapes and nesting kept', '<</T (7 0 R \\) (8 0 R) 9 0 R)/P 10 0 R>>', ['10 0']],
    ['no reference in a hex string or a comment', '[<3720302052> % 11 0 R\n 12 0 R]', ['12 0']],
    ['no reference from numbers that are not whole or a name R', '[1.5 0 R -2 0 R 3 /R 4 0 R]', ['4 0']],
    ['none from a number pair with something between', '<</A 13 0 /R 15 0 R>>', ['15 0']],
  ])('%s', (_, text, refs) => {
    expect(scan(text).refs).toEqual(refs);
  });

  it('hands on strings as the writing library decodes them, and names with their escapes undone', () => {
    const utf16 = PDFHexString.fromText('Größe 草稿').asString();
    const found = scan(`<</Title (Caf\\351 \\(one\\)) /Alt <${utf16}> /J#53 (x) /Sub#20Type /A>>`);
    expect(found.strings).toEqual(['Café (one)', 'Größe 草稿', 'x']);
    expect(found.names).toEqual(['Title', 'Alt', 'JS', 'Sub Type', 'A']);
  });

  it.each([
    ['plain text', 'section.1.2', false],
    ['tabs and line ends', 'a\tb\nc\rd', false],
    ['escapes', 'a\\(b\\) \\101\\n', false],
    ['codes the text encoding turns into letters', 'x\x19y\x1az\x7f', false],
    ['a hex string', '48C3A9', true],
    ['a UTF-16 hex string', PDFHexString.fromText('Größe').asString(), true],
  ])('decodes a string of %s as the writing library does', (_label, text, hex) => {
    const library = (hex ? PDFHexString.of(text) : PDFString.of(text)).decodeText();
    expect(decodedString(text, hex)).toBe(library);
  });

  it.each([
    ['<</Subtype/Link/AP<</N 4 0 R>>>>', true],
    ['<</Subtype /Link /Rect [0 0 1 1]>>', false],
    ['<</APX 1 /MAP 2>>', false],
    ['<</A#50 3 0 R>>', true],
  ])('%s may name AP: %s', (text, found) => {
    expect(mayName(new Uint8Array(Buffer.from(text, 'latin1')), 'AP')).toBe(found);
  });
});

describe('references rewritten in an object\'s text', () => {
  const latin1 = (text: string) => new Uint8Array(Buffer.from(text, 'latin1'));
  /** The text with each reference n g R written as "(n+100) 0 R", as a copy renumbers them. */
  const renumbered = (text: string) => {
    const bytes = latin1(text);
    const spans: Array<{ from: number; to: number; n: number }> = [];
    scanObjectText(bytes, { ref: (n, _g, from, to) => spans.push({ from, to, n }) });
    return Buffer.from(replacedSpans(bytes, spans, spans.map(({ n }) => `${n + 100} 0 R`))).toString('latin1');
  };

  it.each([
    ['in a dictionary and nested ones', '<</Font<</F1 5 0 R/F2 6 2 R>>/X 7 0 R>>', '<</Font<</F1 105 0 R/F2 106 0 R>>/X 107 0 R>>'],
    ['in arrays, nested, and across lines', '[ [5 0 R] 6\n0\r\nR <</A[7 0 R]>> ]', '[ [105 0 R] 106 0 R <</A[107 0 R]>> ]'],
    ['not in strings, hex strings or comments', '<</T (5 0 R \\) 6 0 R)/H <3520302052>/X 7 0 R % 8 0 R\n>>', '<</T (5 0 R \\) 6 0 R)/H <3520302052>/X 107 0 R % 8 0 R\n>>'],
    ['a number pair before a name R left alone', '[1 0 /R 2 0 R 3.0 0 R]', '[1 0 /R 102 0 R 3.0 0 R]'],
  ])('%s', (_label, text, expected) => {
    expect(renumbered(text)).toBe(expected);
  });

  it('ends a scan at the word that stops it, passing over values and words inside strings', () => {
    const bytes = latin1('<</A true/B (endobj stream)/C null>>\nstream\nq 1 0 0 RG endstream');
    const words: string[] = [];
    const end = scanObjectText(bytes, { ref: () => {}, word: (from, to) => (words.push(Buffer.from(bytes.subarray(from, to)).toString()), spells(bytes, from, to, 'stream')) });
    expect(words).toEqual(['true', 'null', 'stream']);
    expect(Buffer.from(bytes.subarray(0, end)).toString()).toBe('<</A true/B (endobj stream)/C null>>\n');
  });
});

describe('an object read from its text as one value', () => {
  const parsed = (text: string) => parseObjectText(new Uint8Array(Buffer.from(text, 'latin1')));

  it('gives dictionaries, arrays, names, strings and references with where each stands', () => {
    const text = '<< /Subtype/Link /Rect [0 1.5 -2 3] /A <</S /GoTo /D (sec\\)1)>> /P 12 0\nR /H <3132> % 5 0 R\n>>';
    const value = parsed(text);
    expect(value?.kind).toBe('dict');
    if (value?.kind !== 'dict') return;
    expect(value.entries.map(([key]) => key)).toEqual(['Subtype', 'Rect', 'A', 'P', 'H']);
    const [, rect] = value.entries[1];
    expect(rect.kind === 'array' && rect.items.map((item) => text.slice(item.from, item.to))).toEqual(['0', '1.5', '-2', '3']);
    const [, action] = value.entries[2];
    const [, dest] = action.kind === 'dict' ? action.entries[1] : [];
    expect(dest).toMatchObject({ kind: 'string', text: 'sec\\)1', hex: false });
    expect(text.slice(dest!.from, dest!.to)).toBe('(sec\\)1)');
    expect(value.entries[3][1]).toMatchObject({ kind: 'ref', objectNumber: 12, generation: 0 });
    expect(text.slice(value.entries[3][1].from, value.entries[3][1].to)).toBe('12 0\nR');
    expect(value.entries[4][1]).toMatchObject({ kind: 'string', text: '3132', hex: true });
  });

  it('reads numbers that are not followed by a generation and R as numbers', () => {
    const value = parsed('[1 0 /R 2 0 R 3 4]');
    expect(value?.kind === 'array' && value.items.map((item) => item.kind)).toEqual(['other', 'other', 'name', 'ref', 'other', 'other']);
  });

  it.each([
    ['an unclosed dictionary', '<</A 1'],
    ['a closing mark of the other kind', '[1 2>>'],
    ['a key that is no name', '<<(A) 1>>'],
    ['a key without its value', '<</A>>'],
    ['two values', '1 0 obj'],
    ['an unclosed string', '(abc'],
  ])('gives nothing for %s', (_label, text) => {
    expect(parsed(text)).toBeNull();
  });
});
