// Finds every string and stream of a document that the security handler encrypts. The walk
// only collects work; the caller encrypts the data (all at once) and then puts the results
// back with `replace`, so the object model is changed in one pass at the end.

import {
  PDFArray,
  PDFDict,
  PDFHexString,
  PDFName,
  PDFRawStream,
  PDFStream,
  PDFString,
  type PDFContext,
  type PDFObject,
} from 'pdf-lib';
import { stringBytes } from './stringBytes';

export interface EncryptionJob {
  data: Uint8Array;
  objectNumber: number;
  generation: number;
  replace(encrypted: Uint8Array): void;
}

const TYPE = PDFName.of('Type');
const FILTER = PDFName.of('Filter');
const STANDARD = PDFName.of('Standard');
const CONTENTS = PDFName.of('Contents');
const BYTE_RANGE = PDFName.of('ByteRange');
const SIG = PDFName.of('Sig');
const DOC_TIME_STAMP = PDFName.of('DocTimeStamp');
const XREF = PDFName.of('XRef');
// Values under these keys describe stored data; readers take them in the clear.
const NEVER_ENTERED = new Set([PDFName.of('Length'), FILTER, PDFName.of('DecodeParms')]);

// Byte → the characters that stand for it inside a literal string.
const LITERAL_CHARS: readonly string[] = Array.from({ length: 256 }, (_, byte) => {
  switch (byte) {
    case 0x5c: return '\\\\';
    case 0x28: return '\\(';
    case 0x29: return '\\)';
    case 0x0d: return '\\r';
    case 0x0a: return '\\n';
    default: return String.fromCharCode(byte);
  }
});

const HEX_DIGITS: readonly string[] = Array.from({ length: 256 }, (_, byte) => byte.toString(16).padStart(2, '0'));

export function toHex(bytes: Uint8Array): string {
  let out = '';
  for (const byte of bytes) out += HEX_DIGITS[byte];
  return out;
}

export function literalStringOf(bytes: Uint8Array): PDFString {
  let out = '';
  for (const byte of bytes) out += LITERAL_CHARS[byte];
  return PDFString.of(out);
}

function isSignatureDictionary(dict: PDFDict): boolean {
  const type = dict.get(TYPE);
  if (type instanceof PDFName) return type === SIG || type === DOC_TIME_STAMP;
  if (type instanceof PDFString || type instanceof PDFHexString) return false;
  const byteRange = dict.context.lookup(dict.get(BYTE_RANGE));
  return byteRange instanceof PDFArray && byteRange.size() === 4 && dict.has(CONTENTS);
}

export function collectEncryptionJobs(context: PDFContext): EncryptionJob[] {
  const jobs: EncryptionJob[] = [];
  const seen = new Set<PDFObject>();
  let objectNumber = 0;
  let generation = 0;

  const addJob = (data: Uint8Array, replace: (encrypted: Uint8Array) => void) =>
    jobs.push({ data, objectNumber, generation, replace });

  // Strings under `value`; `put` swaps the value in its parent.
  const walk = (value: PDFObject | undefined, put: (replacement: PDFObject) => void): void => {
    if (value instanceof PDFString) {
      addJob(stringBytes(value), (encrypted) => put(literalStringOf(encrypted)));
    } else if (value instanceof PDFHexString) {
      addJob(stringBytes(value), (encrypted) => put(PDFHexString.of(toHex(encrypted))));
    } else if (value instanceof PDFDict) {
      walkDict(value);
    } else if (value instanceof PDFArray) {
      if (seen.has(value)) return;
      seen.add(value);
      for (let i = 0; i < value.size(); i++) walk(value.get(i), (replacement) => value.set(i, replacement));
    }
  };

  const walkDict = (dict: PDFDict): void => {
    if (seen.has(dict)) return;
    seen.add(dict);
    const signature = isSignatureDictionary(dict);
    for (const [key, value] of dict.entries()) {
      if (NEVER_ENTERED.has(key) || (signature && key === CONTENTS)) continue;
      walk(value, (replacement) => dict.set(key, replacement));
    }
  };

  for (const [ref, object] of context.enumerateIndirectObjects()) {
    objectNumber = ref.objectNumber;
    generation = ref.generationNumber ?? 0;
    if (seen.has(object)) continue;
    if (object instanceof PDFStream) {
      const type = object.dict.get(TYPE);
      if (type === XREF || type === SIG) continue;
      seen.add(object);
      const dict = object.dict;
      addJob(object.getContents(), (encrypted) => context.assign(ref, PDFRawStream.of(dict, encrypted)));
      walkDict(dict);
    } else if (object instanceof PDFDict && object.get(FILTER) === STANDARD) {
      continue;
    } else {
      walk(object, (replacement) => context.assign(ref, replacement));
    }
  }
  return jobs;
}
