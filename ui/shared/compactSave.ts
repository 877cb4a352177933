// Writing a file as compactly as its source: the objects that are not
// streams packed into object streams, found through a cross-reference stream.
// The packed streams are compressed by the platform's own deflate: the
// writing library's, in script, took most of a long document's save (a short
// one's few kilobytes are still the library's). An
// encrypting caller packs before it encrypts, so an object stream is
// encrypted as a whole and the strings inside it are left for that; the
// cross-reference stream is never encrypted.
import {
  PDFCrossRefStream,
  PDFHeader,
  PDFInvalidObject,
  PDFName,
  PDFNumber,
  PDFRawStream,
  PDFRef,
  PDFStream,
  PDFTrailer,
  type PDFContext,
  type PDFDocument,
  type PDFObject,
} from 'pdf-lib';
import { unreadObjects } from './unreadObjects';

// As qpdf packs them: large enough to compress well, small enough to read one object cheaply.
const OBJECTS_PER_STREAM = 100;

/** Whether the file keeps objects in object streams. */
export function hasObjectStreams(source: Uint8Array): boolean {
  return new TextDecoder('latin1').decode(source).includes('/ObjStm');
}

interface Packing {
  streamRef: PDFRef;
  members: PDFRef[];
}

type EntryList = Parameters<typeof PDFCrossRefStream.of>[1];
type Entry = EntryList[number];

/** An object as it goes into an object stream: the library's object, or its text in the source. */
type Member = [PDFRef, PDFObject | Uint8Array];

/**
 * The objects that may sit in an object stream (not streams, generation 0):
 * those the context holds, and of a source loaded on demand the packed ones
 * never read, as their text. The other unread ones (streams, mostly) are read.
 */
function packable(context: PDFContext): Member[] {
  const unread = unreadObjects(context);
  if (unread) for (const ref of unread.unread()) if (!unread.packedUnread(ref)) context.lookup(ref);
  const members: Member[] = [];
  for (const [ref, object] of unread ? unread.readSoFar() : context.enumerateIndirectObjects()) {
    if (object instanceof PDFStream || object instanceof PDFInvalidObject || ref.generationNumber !== 0) continue;
    members.push([ref, object]);
  }
  if (unread) for (const ref of unread.unread()) members.push([ref, unread.packedText(ref)]);
  return members.sort(([a], [b]) => a.objectNumber - b.objectNumber);
}

const encoder = new TextEncoder();
const NEWLINE = Uint8Array.of(0x0a);

/** An object stream of `members`, unpacked: the offsets line, then each object's text and a newline. */
function objectStreamText(members: Member[]): { first: number; text: Uint8Array } {
  const bodies = members.map(([, object]) => {
    if (object instanceof Uint8Array) return object;
    const bytes = new Uint8Array(object.sizeInBytes());
    object.copyBytesInto(bytes, 0);
    return bytes;
  });
  let offset = 0;
  const offsets = members.map(([ref], i) => {
    const line = `${ref.objectNumber} ${offset} `;
    offset += bodies[i].length + 1;
    return line;
  });
  const head = encoder.encode(offsets.join(''));
  return { first: head.length, text: joined([head, ...bodies.flatMap((body) => [body, NEWLINE])], head.length + offset) };
}

/**
 * Moves every object that may sit in an object stream into new compressed
 * object streams, registered in `context` in their place. Called before
 * encrypting, so the walk finds the object streams and no longer the objects
 * inside them.
 */
export async function packObjects(context: PDFContext): Promise<Packing[]> {
  const members = packable(context);
  const chunks: Member[][] = [];
  for (let start = 0; start < members.length; start += OBJECTS_PER_STREAM) chunks.push(members.slice(start, start + OBJECTS_PER_STREAM));
  const texts = chunks.map(objectStreamText);
  const packed = await deflateAll(context, texts.map(({ text }) => text));
  return chunks.map((chunk, i) => {
    const dict = context.obj({ Type: 'ObjStm', N: chunk.length, First: texts[i].first, Filter: 'FlateDecode' });
    for (const [ref] of chunk) context.delete(ref);
    return { streamRef: context.register(PDFRawStream.of(dict, packed[i])), members: chunk.map(([ref]) => ref) };
  });
}

/** zlib-wrapped deflate (what /FlateDecode reads), done by the platform. */
export const deflate = (bytes: Uint8Array) => throughZlib(bytes, new CompressionStream('deflate'));

/**
 * Below this many bytes in all, texts are deflated by the writing library's
 * own compressor: a round of the platform's stream, waited for on a loaded
 * machine, took longer than the work on a short document's few kilobytes.
 */
const DEFLATED_BY_LIBRARY = 64 * 1024;

/** Each text deflated: all by the platform, at once, or all by the library when they are small. */
function deflateAll(context: PDFContext, texts: readonly Uint8Array[]): Promise<Uint8Array[]> {
  if (texts.reduce((sum, text) => sum + text.length, 0) < DEFLATED_BY_LIBRARY) return Promise.resolve(texts.map((text) => context.flateStream(text).contents));
  // All at once: one after another, each waited for the platform's stream in turn.
  return Promise.all(texts.map(deflate));
}

/** What deflate packed, unpacked by the platform; fails on damaged data. */
export const inflate = (bytes: Uint8Array) => throughZlib(bytes, new DecompressionStream('deflate'));

/**
 * The bytes through one of the platform's zlib streams. They are handed over
 * in a stream of their own: a Blob would go through the browser's registry of
 * them, in another process, for each call.
 */
async function throughZlib(bytes: Uint8Array, transform: CompressionStream | DecompressionStream): Promise<Uint8Array> {
  const input = new ReadableStream<Uint8Array>({
    start(controller) {
      controller.enqueue(bytes);
      controller.close();
    },
  });
  const reader = input.pipeThrough(transform as TransformStream<Uint8Array, Uint8Array>).getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (let read = await reader.read(); !read.done; read = await reader.read()) {
    chunks.push(read.value);
    size += read.value.length;
  }
  return chunks.length === 1 ? chunks[0] : joined(chunks, size);
}

/** The parts, `size` bytes in all, one after another in one array. */
export function joined(parts: readonly Uint8Array[], size: number): Uint8Array {
  const whole = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

/** The whole file: header, the objects left in the context, and a cross-reference stream for both kinds. */
export async function saveCompact(context: PDFContext, packings: Packing[]): Promise<Uint8Array> {
  const parts: Uint8Array[] = [];
  let size = 0;
  const put = (bytes: Uint8Array) => {
    parts.push(bytes);
    size += bytes.length;
  };
  const putObject = (ref: PDFRef, object: PDFObject) => {
    put(encoder.encode(`${ref.objectNumber} ${ref.generationNumber} obj\n`));
    const bytes = new Uint8Array(object.sizeInBytes());
    object.copyBytesInto(bytes, 0);
    put(bytes);
    put(encoder.encode('\nendobj\n'));
  };

  const header = PDFHeader.forVersion(1, 7);
  const headerBytes = new Uint8Array(header.sizeInBytes());
  header.copyBytesInto(headerBytes, 0);
  put(headerBytes);
  put(encoder.encode('\n'));

  const entries: Entry[] = [];
  for (const [ref, object] of context.enumerateIndirectObjects()) {
    entries.push({ type: 1, ref, offset: size } as Entry);
    putObject(ref, object);
  }
  for (const { streamRef, members } of packings) {
    members.forEach((ref, index) => entries.push({ type: 2, ref, objectStreamRef: streamRef, index } as Entry));
  }

  const xrefRef = PDFRef.of(context.largestObjectNumber + 1);
  entries.push({ type: 1, ref: xrefRef, offset: size } as Entry);
  entries.sort((a, b) => a.ref.objectNumber - b.ref.objectNumber);
  const { Root, Encrypt, Info, ID } = context.trailerInfo;
  const dict = context.obj({ Size: PDFNumber.of(xrefRef.objectNumber + 1) });
  for (const [key, value] of Object.entries({ Root, Encrypt, Info, ID })) if (value) dict.set(PDFName.of(key), value as PDFObject);
  const xref = PDFCrossRefStream.of(dict, [{ type: 0, ref: PDFRef.of(0, 65535), nextFreeObjectNumber: 0 } as Entry, ...entries], false);
  const table = xref.getContents();
  xref.updateDict();
  const xrefDict = xref.dict.clone(context);
  xrefDict.set(PDFName.of('Filter'), PDFName.of('FlateDecode'));
  const xrefOffset = size;
  const [packedTable] = await deflateAll(context, [table]);
  putObject(xrefRef, PDFRawStream.of(xrefDict, packedTable));

  const trailer = PDFTrailer.forLastCrossRefSectionOffset(xrefOffset);
  const trailerBytes = new Uint8Array(trailer.sizeInBytes());
  trailer.copyBytesInto(trailerBytes, 0);
  put(trailerBytes);
  return joined(parts, size);
}

/**
 * Of a source loaded on demand, the object streams it holds unchanged, put
 * back in the context as they stand in the file, their members taken out:
 * packing and compressing them again gives the same objects, and took most
 * of a long document's save.
 */
function keepObjectStreams(context: PDFContext): Packing[] {
  const kept = unreadObjects(context)?.unchangedStreams() ?? [];
  return kept.map(({ ref, stream, members }) => {
    for (const member of members) context.delete(member);
    const dict = stream.dict.clone(context);
    dict.delete(PDFName.of('Length'));
    context.assign(ref, PDFRawStream.of(dict, stream.contents));
    return { streamRef: ref, members };
  });
}

/** Saves a document with its objects packed into object streams; the document is used up. */
export async function saveCompactly(doc: PDFDocument): Promise<Uint8Array> {
  // Fonts and pictures embedded on the way are written into the context first.
  await doc.flush();
  const kept = keepObjectStreams(doc.context);
  const packed = await packObjects(doc.context);
  return saveCompact(doc.context, [...kept, ...packed]);
}
