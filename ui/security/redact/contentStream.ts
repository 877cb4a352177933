// Reading page content streams: operands and operators, as the drawing
// programs of pages, forms and appearances are written.

export class ContentName {
  constructor(readonly name: string) {}
}

export interface ContentString {
  bytes: Uint8Array;
}

export type Operand = number | boolean | null | ContentName | ContentString | Operand[] | Map<string, Operand>;

export interface Operation {
  operator: string;
  operands: Operand[];
  /** The sample bytes of an inline image (operator "BI", its dictionary the one operand). */
  data?: Uint8Array;
}

const WHITE = new Set([0, 9, 10, 12, 13, 32]);
const DELIMITERS = new Set([...'()<>[]{}/%'].map((c) => c.charCodeAt(0)));
const isRegular = (byte: number) => !WHITE.has(byte) && !DELIMITERS.has(byte);
const ascii = (bytes: Uint8Array, from: number, to: number) => String.fromCharCode(...bytes.subarray(from, to));

const ESCAPES: Record<string, number> = { n: 10, r: 13, t: 9, b: 8, f: 12 };

class Lexer {
  at = 0;
  constructor(readonly bytes: Uint8Array) {}

  skipSpace() {
    const { bytes } = this;
    while (this.at < bytes.length) {
      const byte = bytes[this.at];
      if (WHITE.has(byte)) this.at++;
      else if (byte === 0x25) while (this.at < bytes.length && bytes[this.at] !== 10 && bytes[this.at] !== 13) this.at++;
      else break;
    }
  }

  literal(): ContentString {
    const { bytes } = this;
    const out: number[] = [];
    let depth = 1;
    this.at++;
    while (this.at < bytes.length) {
      const byte = bytes[this.at++];
      if (byte === 0x5c) {
        const next = bytes[this.at++];
        const char = String.fromCharCode(next);
        if (char in ESCAPES) out.push(ESCAPES[char]);
        else if (next >= 0x30 && next <= 0x37) {
          let code = next - 0x30;
          for (let i = 0; i < 2 && bytes[this.at] >= 0x30 && bytes[this.at] <= 0x37; i++) code = code * 8 + bytes[this.at++] - 0x30;
          out.push(code & 0xff);
        } else if (next === 13) {
          if (bytes[this.at] === 10) this.at++;
        } else if (next !== 10) out.push(next);
      } else if (byte === 0x28) {
        depth++;
        out.push(byte);
      } else if (byte === 0x29) {
        if (--depth === 0) break;
        out.push(byte);
      } else out.push(byte);
    }
    return { bytes: Uint8Array.from(out) };
  }

  hex(): ContentString {
    const { bytes } = this;
    const digits: number[] = [];
    this.at++;
    while (this.at < bytes.length && bytes[this.at] !== 0x3e) {
      const value = parseInt(String.fromCharCode(bytes[this.at++]), 16);
      if (!Number.isNaN(value)) digits.push(value);
    }
    this.at++;
    if (digits.length % 2) digits.push(0);
    const out = new Uint8Array(digits.length / 2);
    for (let i = 0; i < out.length; i++) out[i] = digits[2 * i] * 16 + digits[2 * i + 1];
    return { bytes: out };
  }

  name(): ContentName {
    const start = ++this.at;
    while (this.at < this.bytes.length && isRegular(this.bytes[this.at])) this.at++;
    return new ContentName(nameAt(this.bytes, start, this.at));
  }

  /** The next object or keyword; keywords come back as { keyword }. */
  next(): Operand | { keyword: string } | undefined {
    this.skipSpace();
    const { bytes } = this;
    if (this.at >= bytes.length) return undefined;
    const byte = bytes[this.at];
    if (byte === 0x28) return this.literal();
    if (byte === 0x3c) {
      if (bytes[this.at + 1] === 0x3c) {
        this.at += 2;
        return this.dictionary('>>');
      }
      return this.hex();
    }
    if (byte === 0x5b) {
      this.at++;
      const items: Operand[] = [];
      for (;;) {
        const item = this.next();
        if (item === undefined) return items;
        if (item && typeof item === 'object' && 'keyword' in item) {
          if (item.keyword === ']') return items;
          continue;
        }
        items.push(item);
      }
    }
    if (byte === 0x2f) return this.name();
    if (DELIMITERS.has(byte)) {
      this.at += byte === 0x3e && bytes[this.at + 1] === 0x3e ? 2 : 1;
      return { keyword: byte === 0x3e ? '>>' : String.fromCharCode(byte) };
    }
    const start = this.at;
    while (this.at < bytes.length && isRegular(bytes[this.at])) this.at++;
    const word = ascii(bytes, start, this.at);
    if (/^[+-]?(\d+\.?\d*|\.\d+)$/.test(word)) return Number(word);
    if (word === 'true' || word === 'false') return word === 'true';
    if (word === 'null') return null;
    return { keyword: word };
  }

  /** Key and value pairs up to `end` (">>" for a dictionary, "ID" for an inline image's). */
  dictionary(end: string): Map<string, Operand> {
    const dict = new Map<string, Operand>();
    let key: string | null = null;
    for (;;) {
      const item = this.next();
      if (item === undefined) return dict;
      if (item && typeof item === 'object' && 'keyword' in item) {
        if (item.keyword === end) return dict;
        continue;
      }
      if (key === null) {
        if (item instanceof ContentName) key = item.name;
      } else {
        dict.set(key, item);
        key = null;
      }
    }
  }

  /** An inline image's samples: from after "ID" and one white-space byte up to the "EI" standing alone. */
  inlineData(): Uint8Array {
    const start = this.at + 1;
    const end = inlineDataEnd(this.bytes, start);
    this.at = Math.min(end + 2, this.bytes.length);
    return this.bytes.subarray(start, Math.max(start, end - 1));
  }
}

const nameAt = (bytes: Uint8Array, from: number, to: number) =>
  ascii(bytes, from, to).replace(/#([0-9a-fA-F]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));

/** Where the "EI" standing alone after inline image samples from `start` begins (the end of the bytes when there is none). */
function inlineDataEnd(bytes: Uint8Array, start: number): number {
  for (let i = start; i + 1 < bytes.length; i++) {
    if (bytes[i] === 0x45 && bytes[i + 1] === 0x49 && WHITE.has(bytes[i - 1]) && (i + 2 >= bytes.length || !isRegular(bytes[i + 2]))) return i;
  }
  return bytes.length + 1;
}

/**
 * Every name a content stream mentions, read straight from its bytes:
 * strings, comments and inline image samples are passed over. Much quicker
 * than reading the operations, for deciding which resources a page uses.
 */
export function namesInBytes(bytes: Uint8Array): Set<string> {
  const names = new Set<string>();
  const n = bytes.length;
  for (let i = 0; i < n; ) {
    const byte = bytes[i];
    if (byte === 0x2f) {
      const start = ++i;
      while (i < n && isRegular(bytes[i])) i++;
      names.add(nameAt(bytes, start, i));
    } else if (byte === 0x28) {
      let depth = 1;
      for (i++; i < n && depth > 0; i++) {
        if (bytes[i] === 0x5c) i++;
        else if (bytes[i] === 0x28) depth++;
        else if (bytes[i] === 0x29) depth--;
      }
    } else if (byte === 0x25) {
      while (i < n && bytes[i] !== 10 && bytes[i] !== 13) i++;
    } else if (byte === 0x3c) {
      if (bytes[i + 1] === 0x3c) i += 2;
      else while (i < n && bytes[i] !== 0x3e) i++;
    } else if (byte === 0x49 && bytes[i + 1] === 0x44 && (i === 0 || !isRegular(bytes[i - 1])) && (i + 2 >= n || !isRegular(bytes[i + 2]))) {
      i = inlineDataEnd(bytes, i + 3) + 2;
    } else i++;
  }
  return names;
}

/** The operations of a content stream, in order. */
export function parseContent(bytes: Uint8Array): Operation[] {
  const lexer = new Lexer(bytes);
  const operations: Operation[] = [];
  let operands: Operand[] = [];
  for (;;) {
    const item = lexer.next();
    if (item === undefined) return operations;
    if (item && typeof item === 'object' && 'keyword' in item) {
      if (item.keyword === 'BI') {
        const dict = lexer.dictionary('ID');
        operations.push({ operator: 'BI', operands: [dict], data: lexer.inlineData() });
      } else operations.push({ operator: item.keyword, operands });
      operands = [];
    } else operands.push(item);
  }
}

/** Every name the operations mention, inside arrays and dictionaries too. */
export function namesIn(operations: Operation[]): Set<string> {
  const names = new Set<string>();
  const visit = (operand: Operand) => {
    if (operand instanceof ContentName) names.add(operand.name);
    else if (Array.isArray(operand)) operand.forEach(visit);
    else if (operand instanceof Map) operand.forEach(visit);
  };
  for (const { operands } of operations) operands.forEach(visit);
  return names;
}

const number = (value: number) => {
  if (Number.isInteger(value)) return String(value);
  const text = value.toFixed(6).replace(/0+$/, '').replace(/\.$/, '');
  return text === '-0' ? '0' : text;
};

const NAME_SAFE = /^[!-~]$/;
const nameText = (name: string) =>
  `/${[...name].map((c) => (NAME_SAFE.test(c) && !DELIMITERS.has(c.charCodeAt(0)) && c !== '#' ? c : `#${c.charCodeAt(0).toString(16).padStart(2, '0')}`)).join('')}`;

function operandText(operand: Operand): string {
  if (typeof operand === 'number') return number(operand);
  if (typeof operand === 'boolean') return String(operand);
  if (operand === null) return 'null';
  if (operand instanceof ContentName) return nameText(operand.name);
  if (Array.isArray(operand)) return `[${operand.map(operandText).join(' ')}]`;
  if (operand instanceof Map) return `<<${[...operand].map(([key, value]) => `${nameText(key)} ${operandText(value)}`).join(' ')}>>`;
  return `<${[...operand.bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('')}>`;
}

/** The operations written out as a content stream. */
export function writeContent(operations: Operation[]): Uint8Array {
  const chunks: Uint8Array[] = [];
  const encoder = new TextEncoder();
  let line = '';
  for (const { operator, operands, data } of operations) {
    if (operator === 'BI' && data) {
      const dict = operands[0] as Map<string, Operand>;
      line += `BI ${[...dict].map(([key, value]) => `${nameText(key)} ${operandText(value)}`).join(' ')} ID `;
      chunks.push(encoder.encode(line), data);
      line = '\nEI\n';
      continue;
    }
    line += `${[...operands.map(operandText), operator].join(' ')}\n`;
  }
  chunks.push(encoder.encode(line));
  return joinBytes(chunks);
}

/** The chunks one after another. */
export function joinBytes(chunks: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    out.set(chunk, at);
    at += chunk.length;
  }
  return out;
}
