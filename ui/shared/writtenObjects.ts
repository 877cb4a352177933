// Objects carried into a new file as their source wrote them, references
// renumbered: a copy of a manual's pages writes thousands of fonts, images and
// resource dictionaries it never needs to look inside, and building the
// library's objects for them, then writing them out again, took most of the
// time. The library's writers take these as they take their own objects.
import { PDFDict, PDFObject, PDFStream, type PDFContext } from 'pdf-lib';
import { latin1 } from './objectText';

/** An object that is no stream, as text. */
export class WrittenObject extends PDFObject {
  constructor(readonly text: Uint8Array) {
    super();
  }

  override clone(): WrittenObject {
    return this;
  }

  override toString(): string {
    return latin1(this.text);
  }

  override sizeInBytes(): number {
    return this.text.length;
  }

  override copyBytesInto(buffer: Uint8Array, offset: number): number {
    buffer.set(this.text, offset);
    return this.text.length;
  }
}

const STREAM = new TextEncoder().encode('\nstream\n');
const ENDSTREAM = new TextEncoder().encode('\nendstream');

/**
 * A stream: its dictionary as text (its /Length as written, which the data
 * matches) and its data unchanged. Its library dictionary stays empty: the
 * text is the one that is written.
 */
export class WrittenStream extends PDFStream {
  constructor(
    context: PDFContext,
    readonly text: Uint8Array,
    private readonly data: Uint8Array,
  ) {
    super(PDFDict.withContext(context));
  }

  override clone(): WrittenStream {
    return this;
  }

  override getContents(): Uint8Array {
    return this.data;
  }

  override getContentsSize(): number {
    return this.data.length;
  }

  override getContentsString(): string {
    return latin1(this.data);
  }

  override toString(): string {
    return `${latin1(this.text)}\nstream\n${this.getContentsString()}\nendstream`;
  }

  override sizeInBytes(): number {
    return this.text.length + STREAM.length + this.data.length + ENDSTREAM.length;
  }

  override copyBytesInto(buffer: Uint8Array, offset: number): number {
    let at = offset;
    for (const part of [this.text, STREAM, this.data, ENDSTREAM]) {
      buffer.set(part, at);
      at += part.length;
    }
    return at - offset;
  }
}

/** The text of a written object, or null for any other. */
export const writtenText = (object: PDFObject | undefined) => (object instanceof WrittenObject || object instanceof WrittenStream ? object.text : null);
