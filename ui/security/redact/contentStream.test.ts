import { describe, expect, it } from 'vitest';
import { ContentName, namesIn, namesInBytes, parseContent, type Operand } from './contentStream';

const bytes = (text: string) => Uint8Array.from(text, (c) => c.charCodeAt(0));
const text = (operand: Operand) => String.fromCharCode(...(operand as { bytes: Uint8Array }).bytes);

describe('reading a content stream', () => {
  it.each([
    ['nested brackets and escapes', '(a(b)c\\)\\n\\101\\\r\nz) Tj', 'a(b)c)\nAz'],
    ['an octal escape of one digit before a letter', '(\\5x) Tj', '\x05x'],
    ['a hexadecimal string with spaces and an odd digit', '<48 65 6C6C 6F7> Tj', 'Hello\x70'],
  ])('takes the string of %s', (_, source, expected) => {
    const [operation] = parseContent(bytes(source));
    expect(operation.operator).toBe('Tj');
    expect(text(operation.operands[0])).toBe(expected);
  });

  it('reads numbers, names with escapes, arrays and dictionaries, and skips comments', () => {
    const operations = parseContent(bytes('% a comment /NotAName Do\n/P#23q <</MCID 3 /Alt (x)>> BDC [(A) -250.5 (B)] TJ .5 -3. 2 cm EMC'));
    expect(operations.map((o) => o.operator)).toEqual(['BDC', 'TJ', 'cm', 'EMC']);
    const [bdc, tj, cm] = operations;
    expect(bdc.operands[0]).toEqual(new ContentName('P#q'));
    expect((bdc.operands[1] as Map<string, Operand>).get('MCID')).toBe(3);
    expect((tj.operands[0] as Operand[])[1]).toBe(-250.5);
    expect(cm.operands).toEqual([0.5, -3, 2]);
    expect([...namesIn(operations)].sort()).toEqual(['P#q']);
  });

  it('takes an inline image\'s samples up to the "EI" that stands alone, even when they hold those letters', () => {
    const operations = parseContent(bytes('q BI /W 2 /H 2 /CS /G /BPC 8 ID EIxEI\nEI Q /Im1 Do'));
    expect(operations.map((o) => o.operator)).toEqual(['q', 'BI', 'Q', 'Do']);
    const inline = operations[1];
    expect(String.fromCharCode(...inline.data!)).toBe('EIxEI');
    expect((inline.operands[0] as Map<string, Operand>).get('W')).toBe(2);
    expect([...namesIn(operations)].sort()).toEqual(['G', 'Im1']);
  });

  it.each([
    ['names of operands, dictionary keys and values', '/F1 12 Tf <</MCID 3 /S /Span>> BDC /P#23q Do', ['F1', 'MCID', 'P#q', 'S', 'Span']],
    ['none from strings, nested or escaped, comments or hex strings', '(/A (/B) \\) /C) Tj % /D\n<2f45> Tj /Kept Do', ['Kept']],
    ['none from inline image samples', 'BI /W 2 /H 1 ID /x/y\nEI /Im1 Do', ['H', 'Im1', 'W']],
  ])('finds in the bytes %s', (_, source, names) => {
    expect([...namesInBytes(bytes(source.replace(/\\n/g, '\n')))].sort()).toEqual(names);
  });
});
