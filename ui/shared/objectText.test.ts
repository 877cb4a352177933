import { PDFHexString } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { decodedString, scanObjectText } from './objectText';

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
});
