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
const isLetter = (byte: number) => (byte | 0x20) >= 0x61 && (byte | 0x20) <= 0x7a;

/** What a scan hands on: references as they come, and optionally strings, names and bare words. */
export interface TextParts {
  /** A reference, written from `from` (its object number's first digit) to `to` (just after its R). */
  ref(objectNumber: number, generation: number, from: number, to: number): void;
  /** A literal string as written between its parentheses (escapes kept), or a hex string's digits. */
  string?(text: string, hex: boolean): void;
  /** A name, its #-escapes undone. */
  name?(text: string): void;
  /** A bare word that is no number and no reference's R (true, null, a keyword such as "endobj"); answering true ends the scan at it. */
  word?(start: number, end: number): boolean;
}

/** The bytes from `start` to `end` as text, a character a byte. */
export const latin1 = (bytes: Uint8Array, start = 0, end = bytes.length) => {
  let text = '';
  // Names are short: one character at a time beats spreading a view of them.
  if (end - start < 64) {
    for (let i = start; i < end; i++) text += String.fromCharCode(bytes[i]);
    return text;
  }
  for (let i = start; i < end; i += 4096) text += String.fromCharCode(...bytes.subarray(i, Math.min(end, i + 4096)));
  return text;
};

const nameText = (bytes: Uint8Array, start: number, end: number) => {
  const raw = latin1(bytes, start, end);
  return raw.includes('#') ? raw.replace(/#([0-9a-fA-F]{2})/g, (_, hex: string) => String.fromCharCode(parseInt(hex, 16))) : raw;
};

/**
 * Scans the text of an object that is no stream (as object streams hold
 * them), from `from`: every "n g R" goes to `parts.ref`; strings and comments
 * are passed over, so nothing inside them counts. Answers where the scan
 * ended: the start of the word `parts.word` stopped it at, else the end.
 */
export function scanObjectText(bytes: Uint8Array, parts: TextParts, from = 0): number {
  const n = bytes.length;
  // The last two tokens, when they were whole numbers without sign; -1 otherwise; and where each began.
  let before = -1;
  let last = -1;
  let beforeAt = 0;
  let lastAt = 0;
  for (let i = from; i < n; ) {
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
        beforeAt = lastAt;
        last = value;
        lastAt = start;
      } else {
        if (i - start === 1 && bytes[start] === R && before >= 0 && last >= 0) parts.ref(before, last, beforeAt, i);
        else if (isLetter(bytes[start]) && parts.word?.(start, i)) return start;
        before = last = -1;
      }
    }
  }
  return n;
}

/** Whether the bytes from `start` to `end` spell `word`. */
export const spells = (bytes: Uint8Array, start: number, end: number, word: string) =>
  end - start === word.length && [...word].every((c, k) => bytes[start + k] === c.charCodeAt(0));

/**
 * The text with the references at `spans` (as `scanObjectText` gives them, in
 * order) written as `texts` (ASCII): everything between, strings and comments
 * included, is kept byte for byte.
 */
export function replacedSpans(bytes: Uint8Array, spans: ReadonlyArray<{ from: number; to: number }>, texts: readonly string[]): Uint8Array {
  let size = bytes.length;
  for (let k = 0; k < spans.length; k++) size += texts[k].length - (spans[k].to - spans[k].from);
  const out = new Uint8Array(size);
  let read = 0;
  let write = 0;
  for (let k = 0; k < spans.length; k++) {
    const { from, to } = spans[k];
    out.set(bytes.subarray(read, from), write);
    write += from - read;
    // A few characters each: written one by one, not through an encoder made for long texts.
    const text = texts[k];
    for (let c = 0; c < text.length; c++) out[write++] = text.charCodeAt(c);
    read = to;
  }
  out.set(bytes.subarray(read), write);
  return out;
}

/**
 * Printable ASCII with no escapes: a literal string the text encodings decode
 * to itself (not so 0x19 and 0x1A, which become letters). Told by its codes:
 * a pattern's test was a fifth of the time a copy spent on a manual's links.
 */
function isPlain(text: string): boolean {
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if ((code < 0x20 || code > 0x7e || code === 0x5c) && code !== 0x09 && code !== 0x0a && code !== 0x0d) return false;
  }
  return true;
}

/**
 * The strings' texts as the writing library decodes them (its text encodings,
 * escapes undone). A plain one is its own text: most are a long document's
 * link targets, and the library's decoding of each took seconds in all.
 */
export const decodedString = (text: string, hex: boolean) =>
  !hex && isPlain(text) ? text : (hex ? PDFHexString.of(text) : PDFString.of(text)).decodeText();

/**
 * Whether an object's text may name `key`, by its bytes alone: "/" and the
 * key standing as a whole name, or a name written with escapes (over-counted,
 * never missed).
 */
export function mayName(text: Uint8Array, key: string): boolean {
  if (text.includes(0x23)) return true;
  const wanted = [...key].map((c) => c.charCodeAt(0));
  // The platform finds each "/": tens of thousands of links are looked at so.
  next: for (let i = text.indexOf(0x2f); i >= 0; i = text.indexOf(0x2f, i + 1)) {
    for (let k = 0; k < wanted.length; k++) if (text[i + 1 + k] !== wanted[k]) continue next;
    if (!isRegular(text[i + 1 + wanted.length] ?? 0x20)) return true;
  }
  return false;
}

/** A value of an object's text with where it stands: what a copy needs to read of a link or a jump before carrying it over. */
export type TextValue =
  | { kind: 'dict'; from: number; to: number; entries: Array<[string, TextValue]> }
  | { kind: 'array'; from: number; to: number; items: TextValue[] }
  | { kind: 'name'; from: number; to: number; text: string }
  | { kind: 'string'; from: number; to: number; text: string; hex: boolean }
  | { kind: 'ref'; from: number; to: number; objectNumber: number; generation: number }
  | { kind: 'other'; from: number; to: number };

/**
 * An object's text (no stream) read as one value with its parts, or null
 * when it is not exactly one whole value: such an object is read by the
 * library instead.
 */
export function parseObjectText(bytes: Uint8Array): TextValue | null {
  const n = bytes.length;
  let i = 0;
  const skipBlanks = () => {
    for (;;) {
      while (i < n && isBlank(bytes[i])) i++;
      if (bytes[i] !== 0x25) return;
      while (i < n && bytes[i] !== 0x0a && bytes[i] !== 0x0d) i++;
    }
  };
  /** The value at i, or null at a closing mark, the end, or anything unreadable. */
  const value = (): TextValue | null => {
    skipBlanks();
    const from = i;
    const byte = bytes[i];
    if (i >= n) return null;
    if (byte === 0x2f) {
      for (i++; i < n && isRegular(bytes[i]); ) i++;
      return { kind: 'name', from, to: i, text: nameText(bytes, from + 1, i) };
    }
    if (byte === 0x28) {
      let depth = 1;
      for (i++; i < n; i++) {
        if (bytes[i] === 0x5c) i++;
        else if (bytes[i] === 0x28) depth++;
        else if (bytes[i] === 0x29 && --depth === 0) break;
      }
      if (i >= n) return null;
      return { kind: 'string', from, to: ++i, text: latin1(bytes, from + 1, i - 1), hex: false };
    }
    if (byte === 0x3c && bytes[i + 1] === 0x3c) {
      i += 2;
      const entries: Array<[string, TextValue]> = [];
      for (;;) {
        skipBlanks();
        if (bytes[i] === 0x3e && bytes[i + 1] === 0x3e) return { kind: 'dict', from, to: (i += 2), entries };
        const key = value();
        if (key?.kind !== 'name') return null;
        const entry = value();
        if (!entry) return null;
        entries.push([key.text, entry]);
      }
    }
    if (byte === 0x3c) {
      while (i < n && bytes[i] !== 0x3e) i++;
      if (i >= n) return null;
      return { kind: 'string', from, to: ++i, text: latin1(bytes, from + 1, i - 1), hex: true };
    }
    if (byte === 0x5b) {
      i++;
      const items: TextValue[] = [];
      for (;;) {
        skipBlanks();
        if (bytes[i] === 0x5d) return { kind: 'array', from, to: ++i, items };
        const item = value();
        if (!item) return null;
        items.push(item);
      }
    }
    if (!isRegular(byte)) return null;
    while (i < n && isRegular(bytes[i])) i++;
    const number = wholeAt(bytes, from, i);
    if (number === null) return { kind: 'other', from, to: i };
    // "n g R": a reference, else the number alone.
    const after = i;
    skipBlanks();
    const generationAt = i;
    while (i < n && isDigit(bytes[i])) i++;
    const generationEnd = i;
    if (generationEnd > generationAt && (i >= n || !isRegular(bytes[i]))) {
      skipBlanks();
      if (bytes[i] === R && (i + 1 >= n || !isRegular(bytes[i + 1]))) {
        return { kind: 'ref', from, to: ++i, objectNumber: number, generation: wholeAt(bytes, generationAt, generationEnd)! };
      }
    }
    i = after;
    return { kind: 'other', from, to: after };
  };
  const whole = value();
  skipBlanks();
  return whole && i >= n ? whole : null;
}

/** The whole number without sign the bytes from `from` to `to` spell, or null. */
function wholeAt(bytes: Uint8Array, from: number, to: number): number | null {
  let value = 0;
  for (let i = from; i < to; i++) {
    if (!isDigit(bytes[i])) return null;
    value = value * 10 + bytes[i] - 0x30;
  }
  return value;
}
