// Loading a file for rewriting, with every stream's bytes as the file holds them.
//
// The writing library finds the end of a stream whose /Length is an indirect
// object by looking for "endstream", and takes the end-of-line before it as the
// separator, even when no separator was written and that byte is the data's
// last one (TeX writes such streams). Those streams are read again here by
// their length, so a rewrite keeps them byte for byte.
import { PDFDocument, PDFName, PDFNumber, PDFRawStream, PDFRef, type LoadOptions } from 'pdf-lib';

const LENGTH = PDFName.of('Length');
const CR = 0x0d;
const LF = 0x0a;

interface ShortStream {
  ref: PDFRef;
  stream: PDFRawStream;
  length: number;
}

/** Streams read shorter than their indirect /Length by at most an end-of-line. */
function shortStreams(doc: PDFDocument): ShortStream[] {
  const found: ShortStream[] = [];
  for (const [ref, object] of doc.context.enumerateIndirectObjects()) {
    if (!(object instanceof PDFRawStream)) continue;
    const lengthRef = object.dict.get(LENGTH);
    if (!(lengthRef instanceof PDFRef)) continue;
    const length = doc.context.lookup(lengthRef);
    if (!(length instanceof PDFNumber)) continue;
    const missing = length.asNumber() - object.contents.length;
    if (missing === 1 || missing === 2) found.push({ ref, stream: object, length: length.asNumber() });
  }
  return found;
}

const isWhite = (byte: number) => byte === 0x20 || byte === CR || byte === LF || byte === 0x09 || byte === 0x0c || byte === 0x00;
const ENDSTREAM = [...'endstream'].map((c) => c.charCodeAt(0));
const STREAM = [...'stream'].map((c) => c.charCodeAt(0));

const matchesAt = (bytes: Uint8Array, at: number, word: readonly number[]) => word.every((byte, i) => bytes[at + i] === byte);

/** Where the data of the stream whose object header ends at `from` begins, when it holds `known` and `length` bytes end before "endstream". */
function dataStart(bytes: Uint8Array, from: number, known: Uint8Array, length: number): number | null {
  for (let at = from; at + STREAM.length < bytes.length; at++) {
    if (!matchesAt(bytes, at, STREAM) || matchesAt(bytes, at - 3, ENDSTREAM)) continue;
    let start = at + STREAM.length;
    if (bytes[start] === CR) start++;
    if (bytes[start] === LF) start++;
    if (!known.every((byte, i) => bytes[start + i] === byte)) return null;
    let end = start + length;
    while (end < bytes.length && isWhite(bytes[end])) end++;
    return matchesAt(bytes, end, ENDSTREAM) ? start : null;
  }
  return null;
}

/** Gives each short stream the bytes its /Length counts, where the file shows them to be its data. */
export function restoreStreamEnds(doc: PDFDocument, source: Uint8Array): number {
  const short = shortStreams(doc);
  if (short.length === 0) return 0;
  const wanted = new Map(short.map((entry) => [`${entry.ref.objectNumber} ${entry.ref.generationNumber}`, entry]));
  // The last definition of an object is the one the library kept.
  const headers = new Map<string, number>();
  const text = new TextDecoder('latin1').decode(source);
  for (const match of text.matchAll(/(?<![0-9])(\d+)\s+(\d+)\s+obj\b/g)) {
    const key = `${match[1]} ${match[2]}`;
    if (wanted.has(key)) headers.set(key, match.index + match[0].length);
  }
  let restored = 0;
  for (const [key, from] of headers) {
    const { ref, stream, length } = wanted.get(key)!;
    const start = dataStart(source, from, stream.contents, length);
    if (start === null) continue;
    doc.context.assign(ref, PDFRawStream.of(stream.dict, source.slice(start, start + length)));
    restored++;
  }
  return restored;
}

/** The library's load, with stream ends as the file holds them. */
export async function loadPdf(bytes: Uint8Array, options?: LoadOptions): Promise<PDFDocument> {
  const doc = await PDFDocument.load(bytes, options);
  restoreStreamEnds(doc, bytes);
  return doc;
}
