// What a document loaded object by object has not read yet: a packed object
// it never looked up is unchanged, and can be walked and written again from
// its text alone. Kept apart from the loader, which the writers must not import.
import type { PDFContext, PDFObject, PDFRawStream, PDFRef } from 'pdf-lib';

/** An object as its source file writes it: its text (a stream's dictionary) and a stream's data. */
export interface SourceText {
  text: Uint8Array;
  data?: Uint8Array;
}

/** An object stream of the source, as it stands in the file, and its members in their order there. */
export interface SourceObjectStream {
  ref: PDFRef;
  stream: PDFRawStream;
  members: PDFRef[];
}

export interface UnreadObjects {
  /** Whether the object stands packed in an object stream and has not been read. */
  packedUnread(ref: PDFRef): boolean;
  /** The text of an object `packedUnread` answers true for. */
  packedText(ref: PDFRef): Uint8Array;
  /** Every object not read yet, of either kind. */
  unread(): PDFRef[];
  /** The objects read or set so far, reading no more. */
  readSoFar(): Iterable<[PDFRef, PDFObject]>;
  /** The object as the file writes it, read or not, when the document has not changed it and it is whole; else null. */
  sourceText(ref: PDFRef): SourceText | null;
  /**
   * The source's object streams that can be written again as they are: every
   * member still the one its cross-reference places there, and either never
   * read or read and still what the stream writes.
   */
  unchangedStreams(): SourceObjectStream[];
}

const known = new WeakMap<PDFContext, UnreadObjects>();

/** Set by the loader for each context it makes. */
export const keepUnread = (context: PDFContext, unread: UnreadObjects) => void known.set(context, unread);

/** The unread objects of a document loaded object by object; null for any other. */
export const unreadObjects = (context: PDFContext): UnreadObjects | null => known.get(context) ?? null;
