// The bytes a PDF string stands for, read from the text pdf-lib keeps as it was in the file.
// pdf-lib's own asBytes() keeps the white space inside hexadecimal strings as digits and turns
// a backslash before CR LF, or a bare CR, into a line feed too many; either would change the
// string once it is encrypted (and, for the file identifier, the RC4 key).

import { PDFHexString, PDFString } from 'pdf-lib';

const CR = 0x0d;
const LF = 0x0a;
const BACKSLASH = 0x5c;

const ESCAPES: Record<number, number> = {
  0x6e: LF, // n
  0x72: CR, // r
  0x74: 0x09, // t
  0x62: 0x08, // b
  0x66: 0x0c, // f
};

const isOctal = (code: number) => code >= 0x30 && code <= 0x37;

function literalBytes(text: string): Uint8Array {
  const out = new Uint8Array(text.length);
  let length = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code === CR) {
      // An end of line inside the string, escaped or not, is one line feed.
      if (text.charCodeAt(i + 1) === LF) i++;
      out[length++] = LF;
    } else if (code !== BACKSLASH) {
      out[length++] = code;
    } else {
      const next = text.charCodeAt(++i);
      if (Number.isNaN(next)) break;
      if (next in ESCAPES) {
        out[length++] = ESCAPES[next];
      } else if (isOctal(next)) {
        let value = next - 0x30;
        for (let digits = 1; digits < 3 && isOctal(text.charCodeAt(i + 1)); digits++) {
          value = value * 8 + text.charCodeAt(++i) - 0x30;
        }
        out[length++] = value & 0xff;
      } else if (next === CR) {
        // Backslash and end of line: the line continues, no byte.
        if (text.charCodeAt(i + 1) === LF) i++;
      } else if (next !== LF) {
        // "\(", "\)", "\\" and, for any other character, the character itself.
        out[length++] = next;
      }
    }
  }
  return out.slice(0, length);
}

function hexDigit(code: number): number {
  if (code >= 0x30 && code <= 0x39) return code - 0x30;
  const lower = code | 0x20;
  if (lower >= 0x61 && lower <= 0x66) return lower - 0x61 + 10;
  return -1;
}

function hexBytes(text: string): Uint8Array {
  const out = new Uint8Array((text.length + 1) >> 1);
  let length = 0;
  let high = -1;
  for (let i = 0; i < text.length; i++) {
    const digit = hexDigit(text.charCodeAt(i));
    if (digit < 0) continue; // white space between digits
    if (high < 0) {
      high = digit;
    } else {
      out[length++] = (high << 4) | digit;
      high = -1;
    }
  }
  if (high >= 0) out[length++] = high << 4; // an odd last digit is followed by 0
  return out.slice(0, length);
}

export function stringBytes(value: PDFString | PDFHexString): Uint8Array {
  return value instanceof PDFHexString ? hexBytes(value.asString()) : literalBytes(value.asString());
}
