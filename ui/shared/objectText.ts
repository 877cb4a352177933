// An object's text read without parsing it into objects: the references,
// strings and names it holds. A walk over a whole long document (what it
// reaches, what text it holds) reads most objects only for these, and
// building the library's objects for tens of thousands of them took seconds.
import { PDFHexString, PDFString } from 'pdf-lib';

const isBlank = (byte: number) => byte === 0x20 || byte === 0x0a || byte === 0x0d || byte === 0x09 || byte === 0x0c || byte === 0x00;
const DELIMITERS = new Set([0x28, 0x29, 0x3c, 0x3e, 0x5b, 0x5d, 0x7b, 0x7d, 0x2f, 0x25]);
const isRegular = (byte: number) => !isBlank(byte) && !DELIMITERS.has(byte);
const isDigit = (byte: number) => byte >= 0x30 && byte <= 0x39;
const R = 0x52;

/** What a scan hands on: references as they come, and optionally strings and names. */
export interface TextParts {
  ref(objectNumber: number, generation: number): void;
  /** A literal string as written between its parentheses (escapes kept), or a hex string's digits. */
  string?(text: string, hex: boolean): void;
  /** A name, its #-escapes undone. */
  name?(text: string): void;
}

const latin1 = (bytes: Uint8Array, start: number, end: number) => {
  let text = '';
  for (let i = start; i < end; i += 4096) text += String.fromCharCode(...bytes.subarray(i, Math.min(end, i + 4096)));
  return text;
};

const nameText = (bytes: Uint8Array, start: number, end: number) => {
  const raw = latin1(bytes, start, end);
  return raw.includes('#') ? raw.replace(/#([0-9a-fA-F]{2})/g, (_, hex: string) => String.fromCharCode(parseInt(hex, 16))) : raw;
};

/**
 * Scans the text of an object that is no stream (as object streams hold
 * them): every "n g R" goes to `parts.ref`; strings and comments are passed
 * over, so nothing inside them counts.
 */
export function scanObjectText(bytes: Uint8Array, parts: TextParts): void {
  const n = bytes.length;
  // The last two tokens, when they were whole numbers without sign; -1 otherwise.
  let before = -1;
  let last = -1;
  for (let i = 0; i < n; ) {
    const byte = bytes[i];
    if (isBlank(byte)) {
      i++;
      continue;
    }
    if (byte === 0x28) {
      const start = i + 1;
      let depth = 1;
      for (i++; i < n; i++) {
        if (bytes[i] === 0x5c) i++;
        else if (bytes[i] === 0x28) depth++;
        else if (bytes[i] === 0x29 && --depth === 0) break;
      }
      parts.string?.(latin1(bytes, start, Math.min(i, n)), false);
      i++;
      before = last = -1;
    } else if (byte === 0x3c && bytes[i + 1] !== 0x3c) {
      const start = i + 1;
      while (i < n && bytes[i] !== 0x3e) i++;
      parts.string?.(latin1(bytes, start, i), true);
      i++;
      before = last = -1;
    } else if (byte === 0x25) {
      while (i < n && bytes[i] !== 0x0a && bytes[i] !== 0x0d) i++;
    } else if (byte === 0x2f) {
      const start = ++i;
      while (i < n && isRegular(bytes[i])) i++;
      parts.name?.(nameText(bytes, start, i));
      before = last = -1;
    } else if (!isRegular(byte)) {
      // Brackets and dictionary marks.
      i += (byte === 0x3c || byte === 0x3e) && bytes[i + 1] === byte ? 2 : 1;
      before = last = -1;
    } else {
      const start = i;
      let value = 0;
      let whole = true;
      for (; i < n && isRegular(bytes[i]); i++) {
        if (whole && isDigit(bytes[i])) value = value * 10 + bytes[i] - 0x30;
        else whole = false;
      }
      if (whole) {
        before = last;
        last = value;
      } else {
        if (i - start === 1 && bytes[start] === R && before >= 0 && last >= 0) parts.ref(before, last);
        before = last = -1;
      }
    }
  }
}

/** The strings' texts as the writing library decodes them (its text encodings, escapes undone). */
export const decodedString = (text: string, hex: boolean) => (hex ? PDFHexString.of(text) : PDFString.of(text)).decodeText();
