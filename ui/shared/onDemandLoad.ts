// Loading a file whose objects are read when first asked for. The writing
// library's own load parses every object of the file, packed ones included,
// before anything can be done; a job that copies five pages of a manual of
// sixty thousand objects needs a few hundred of them. Here the cross-reference
// sections are read first, and each object is parsed by the library's own
// parser from where they place it the first time the document looks it up.
// Anything the sections cannot account for sends the caller back to the
// library's whole-file load, which also mends damaged files.
import {
  PDFArray,
  PDFCatalog,
  PDFContext,
  PDFDict,
  PDFDocument,
  PDFHeader,
  PDFName,
  PDFNumber,
  PDFObjectParser,
  PDFPageTree,
  PDFRawStream,
  PDFRef,
  decodePDFRawStream,
  type PDFObject,
} from 'pdf-lib';
import { undoPngPredictors } from './pngPredictors';
import { unpacked } from './streamBytes';
import { latin1, scanObjectText, spells } from './objectText';
import { keepUnread, type SourceObjectStream, type SourceText } from './unreadObjects';
import { refOf } from './refs';

/** What a cross-reference row says of an object: where in the file, packed in an object stream, or free. */
const FREE = 0;
const IN_FILE = 1;
const PACKED = 2;

/**
 * The rows of every section, newest winning, by object number: kind, then the
 * offset (in the file) or the object stream's number, then the generation or
 * the index in the stream.
 */
class Places {
  kinds = new Uint8Array(0);
  at = new Float64Array(0);
  second = new Uint32Array(0);
  private known = new Uint8Array(0);

  private grow(size: number) {
    if (size <= this.kinds.length) return;
    const length = Math.max(size, this.kinds.length * 2);
    const widen = <T extends Uint8Array | Float64Array | Uint32Array>(old: T, made: T) => (made.set(old), made);
    this.kinds = widen(this.kinds, new Uint8Array(length));
    this.at = widen(this.at, new Float64Array(length));
    this.second = widen(this.second, new Uint32Array(length));
    this.known = widen(this.known, new Uint8Array(length));
  }

  add(objectNumber: number, kind: number, at: number, second: number) {
    this.grow(objectNumber + 1);
    if (this.known[objectNumber]) return;
    this.known[objectNumber] = 1;
    this.kinds[objectNumber] = kind;
    this.at[objectNumber] = at;
    this.second[objectNumber] = second;
  }

  /** Object numbers that have a row, in ascending order. */
  *numbers() {
    for (let n = 0; n < this.known.length; n++) if (this.known[n]) yield n;
  }

  kindOf = (n: number) => (n < this.kinds.length && this.known[n] ? this.kinds[n] : FREE);
}

const ascii = (text: string) => [...text].map((c) => c.charCodeAt(0));
const OBJ = ascii('obj');
const STREAM = ascii('stream');
const ENDSTREAM = ascii('endstream');
const XREF = ascii('xref');
const TRAILER = ascii('trailer');
const STARTXREF = ascii('startxref');
const isDigit = (byte: number) => byte >= 0x30 && byte <= 0x39;
const CR = 0x0d;
const LF = 0x0a;

/** The parser's byte cursor and the methods used here; the library keeps them for its own subclasses. */
interface Cursor {
  moveTo(offset: number): void;
  offset(): number;
  peek(): number;
  next(): number;
  done(): boolean;
  slice(start: number, end: number): Uint8Array;
}
interface OpenParser {
  bytes: Cursor;
  parseObject(): PDFObject;
  parseDict(): PDFDict;
  parseRawInt(): number;
  skipWhitespaceAndComments(): void;
  matchKeyword(keyword: number[]): boolean;
}
const parserOver = (bytes: Uint8Array, context: PDFContext) => PDFObjectParser.forBytes(bytes, context) as unknown as OpenParser;

class Unaccounted extends Error {}

/** Parses what stands at `offset`: "n g obj" and the object, a stream read by its /Length when it holds. */
function readObjectAt(parser: OpenParser, offset: number, lengthOf: (value: PDFObject | undefined) => number | undefined) {
  parser.bytes.moveTo(offset);
  parser.skipWhitespaceAndComments();
  const objectNumber = parser.parseRawInt();
  parser.skipWhitespaceAndComments();
  const generation = parser.parseRawInt();
  parser.skipWhitespaceAndComments();
  if (!parser.matchKeyword(OBJ)) throw new Unaccounted(`no object at ${offset}`);
  parser.skipWhitespaceAndComments();
  const { bytes } = parser;
  const at = bytes.offset();
  if (!(bytes.peek() === 0x3c && parserPeekAhead(parser) === 0x3c)) return { objectNumber, generation, object: parser.parseObject() };
  const dict = parser.parseDict();
  parser.skipWhitespaceAndComments();
  if (!parser.matchKeyword(STREAM)) return { objectNumber, generation, object: dict };
  if (bytes.peek() === CR) bytes.next();
  if (bytes.peek() === LF) bytes.next();
  const start = bytes.offset();
  const length = lengthOf(dict.get(PDFName.of('Length')));
  if (length !== undefined) {
    bytes.moveTo(start + length);
    parser.skipWhitespaceAndComments();
    if (parser.matchKeyword(ENDSTREAM)) return { objectNumber, generation, object: PDFRawStream.of(dict, bytes.slice(start, start + length)) };
  }
  // A wrong /Length: the library's own way, which looks for "endstream".
  bytes.moveTo(at);
  return { objectNumber, generation, object: parser.parseObject() };
}
const parserPeekAhead = (parser: OpenParser) => (parser.bytes as unknown as { peekAhead(steps: number): number }).peekAhead(1);

/** The offset "startxref" names, looked for in the file's last kilobytes; null when there is none. */
export function lastSectionOffset(bytes: Uint8Array): number | null {
  const from = Math.max(0, bytes.length - 4096);
  for (let at = bytes.length - STARTXREF.length; at >= from; at--) {
    if (STARTXREF.every((byte, i) => bytes[at + i] === byte)) {
      let i = at + STARTXREF.length;
      while (i < bytes.length && (bytes[i] === 0x20 || bytes[i] === CR || bytes[i] === LF)) i++;
      let value = 0;
      let digits = 0;
      for (; i < bytes.length && bytes[i] >= 0x30 && bytes[i] <= 0x39; i++, digits++) value = value * 10 + bytes[i] - 0x30;
      return digits === 0 ? null : value;
    }
  }
  return null;
}

interface Sections {
  places: Places;
  /** The trailers, newest first. */
  trailers: PDFDict[];
  /** Streams that hold the cross-reference or packed objects: the whole-file load keeps neither. */
  structural: Set<number>;
}

const numberIn = (dict: PDFDict, key: string) => {
  const value = dict.get(PDFName.of(key));
  return value instanceof PDFNumber ? value.asNumber() : undefined;
};

/** The rows of a cross-reference stream, as the library's reader of them would give them, into `places`. */
function addStreamRows(dict: PDFDict, rows: Uint8Array, places: Places, structural: Set<number>) {
  const widths = dict.lookup(PDFName.of('W'), PDFArray).asArray().map((width) => (width instanceof PDFNumber ? width.asNumber() : 0));
  const [typeWidth, firstWidth, secondWidth] = [widths[0] ?? 0, widths[1] ?? 0, widths[2] ?? 0];
  const index = dict.get(PDFName.of('Index'));
  const subsections: number[] = index instanceof PDFArray ? index.asArray().map((n) => (n instanceof PDFNumber ? n.asNumber() : 0)) : [0, numberIn(dict, 'Size') ?? 0];
  let at = 0;
  const field = (width: number) => {
    let value = 0;
    for (let i = 0; i < width; i++) value = value * 256 + (rows[at++] ?? 0);
    return value;
  };
  for (let s = 0; s + 1 < subsections.length; s += 2) {
    for (let n = subsections[s]; n < subsections[s] + subsections[s + 1]; n++) {
      if (at >= rows.length) throw new Unaccounted('a short cross-reference stream');
      const type = typeWidth === 0 ? IN_FILE : field(typeWidth);
      const first = field(firstWidth);
      const second = field(secondWidth);
      if (type === PACKED) structural.add(first);
      places.add(n, type === IN_FILE || type === PACKED ? type : FREE, first, second);
    }
  }
}

/** Undoes the PNG predictor rows a cross-reference stream is often written with. */
function unpredicted(dict: PDFDict, data: Uint8Array): Uint8Array {
  const parms = dict.lookup(PDFName.of('DecodeParms'));
  const predictor = parms instanceof PDFDict ? numberIn(parms, 'Predictor') ?? 1 : 1;
  if (predictor < 10) {
    if (predictor !== 1) throw new Unaccounted('a predictor this reader does not know');
    return data;
  }
  const columns = numberIn(parms as PDFDict, 'Columns') ?? 1;
  return undoPngPredictors(data, columns, 1, Math.floor(data.length / (columns + 1)));
}

/** Every cross-reference section from the newest back, the newest place of each object winning. */
async function readSections(bytes: Uint8Array, context: PDFContext): Promise<Sections> {
  const places = new Places();
  const structural = new Set<number>();
  const parser = parserOver(bytes, context);
  const fromStream = async (offset: number) => {
    const { objectNumber, object } = readObjectAt(parser, offset, (value) => (value instanceof PDFNumber ? value.asNumber() : undefined));
    if (!(object instanceof PDFRawStream) || object.dict.get(PDFName.of('Type')) !== PDFName.of('XRef')) throw new Unaccounted('not a cross-reference stream');
    structural.add(objectNumber);
    const flate = PDFRawStream.of(object.dict.clone(context), object.contents);
    flate.dict.delete(PDFName.of('DecodeParms'));
    const rows = object.contents.length < UNPACKED_BY_LIBRARY ? decodePDFRawStream(flate).decode() : await unpacked(flate);
    addStreamRows(object.dict, unpredicted(object.dict, rows), places, structural);
    return object.dict;
  };
  const fromTable = () => {
    while (!parser.bytes.done() && isDigit(parser.bytes.peek())) {
      const first = parser.parseRawInt();
      parser.skipWhitespaceAndComments();
      const count = parser.parseRawInt();
      parser.skipWhitespaceAndComments();
      for (let n = first; n < first + count; n++) {
        const offset = parser.parseRawInt();
        parser.skipWhitespaceAndComments();
        const generation = parser.parseRawInt();
        parser.skipWhitespaceAndComments();
        const kind = parser.bytes.next();
        parser.skipWhitespaceAndComments();
        if (kind === 0x6e) places.add(n, IN_FILE, offset, generation);
        else if (kind === 0x66) places.add(n, FREE, 0, 0);
        else throw new Unaccounted('a bad cross-reference row');
      }
    }
    if (!parser.matchKeyword(TRAILER)) throw new Unaccounted('no trailer');
    parser.skipWhitespaceAndComments();
    return parser.parseDict();
  };

  const trailers: PDFDict[] = [];
  const seen = new Set<number>();
  const last = lastSectionOffset(bytes);
  if (last === null) throw new Unaccounted('no startxref');
  for (let offset: number | undefined = last; offset !== undefined; ) {
    if (seen.has(offset) || offset >= bytes.length) throw new Unaccounted('a section loops or lies outside the file');
    seen.add(offset);
    parser.bytes.moveTo(offset);
    parser.skipWhitespaceAndComments();
    let dict: PDFDict;
    if (parser.matchKeyword(XREF)) {
      parser.skipWhitespaceAndComments();
      dict = fromTable();
      // A table that points at a stream of the packed objects' places as well.
      const packed = numberIn(dict, 'XRefStm');
      if (packed !== undefined) await fromStream(packed);
    } else dict = await fromStream(offset);
    trailers.push(dict);
    offset = numberIn(dict, 'Prev');
  }
  return { places, trailers, structural };
}

/** Below this many packed bytes in all, object streams are unpacked when first needed, by the library. */
const UNPACKED_BY_LIBRARY = 64 * 1024;

/** A packed object stream, decoded, with its members' offsets. */
interface Packed {
  stream: PDFRawStream;
  parser: OpenParser;
  decoded: Uint8Array;
  first: number;
  members: Array<[objectNumber: number, offset: number]>;
  /** Where each member's text ends, by its index. */
  ends: number[];
}

/**
 * The context's table of objects, filled as the document asks: a lookup reads
 * the object from the file; walking the whole table (a save, a sweep of every
 * object) reads every one left first, so nothing is ever missed.
 */
class ObjectsOnDemand extends Map<PDFRef, PDFObject> {
  private readonly settled = new Set<number>();
  /** Objects the document set or removed: their text in the file no longer says what they are. */
  private readonly changed = new Set<number>();
  private readonly packed = new Map<number, Packed>();
  private readonly unpackedStreams = new Map<number, Uint8Array>();
  private readonly parser: OpenParser;
  private allRead = false;

  constructor(
    private readonly bytes: Uint8Array,
    private readonly context: PDFContext,
    private readonly places: Places,
    private readonly structural: Set<number>,
  ) {
    super();
    this.parser = parserOver(bytes, context);
  }

  /**
   * Unpacks every object stream at once, by the platform, before the first
   * lookup needs one; a few small ones are left to the library's decoder
   * when a lookup reaches them, which is quicker than a round of the platform's.
   */
  async unpackAll(): Promise<void> {
    const streams = [...this.structural].filter((n) => this.places.kindOf(n) === IN_FILE).map((n) => [n, this.fromFile(n, this.places.at[n])] as const);
    const packed = streams.filter((entry): entry is readonly [number, PDFRawStream] => entry[1] instanceof PDFRawStream && entry[1].dict.get(PDFName.of('Type')) === PDFName.of('ObjStm'));
    if (packed.reduce((sum, [, stream]) => sum + stream.contents.length, 0) < UNPACKED_BY_LIBRARY) return;
    await Promise.all(packed.map(async ([n, stream]) => this.unpackedStreams.set(n, await unpacked(stream))));
  }

  private read(ref: PDFRef): void {
    const n = ref.objectNumber;
    if (this.settled.has(n)) return;
    this.settled.add(n);
    const kind = this.places.kindOf(n);
    if (kind === FREE || this.structural.has(n)) return;
    const object = kind === IN_FILE ? this.fromFile(n, this.places.at[n]) : this.fromStream(n, this.places.at[n], this.places.second[n]);
    super.set(refOf(n, kind === IN_FILE ? this.places.second[n] : 0), object);
  }

  private fromFile(n: number, offset: number): PDFObject {
    const found = readObjectAt(this.parser, offset, (value) => {
      const length = value instanceof PDFRef ? this.get(value) : value;
      return length instanceof PDFNumber ? length.asNumber() : undefined;
    });
    if (found.objectNumber !== n) throw new Error(`The file is damaged: object ${n} is not where its cross-reference places it`);
    return found.object;
  }

  private fromStream(n: number, streamNumber: number, index: number): PDFObject {
    const { stream, at } = this.member(n, streamNumber, index);
    stream.parser.bytes.moveTo(stream.first + stream.members[at][1]);
    return stream.parser.parseObject();
  }

  private member(n: number, streamNumber: number, index: number) {
    const stream = this.packedStream(streamNumber);
    let at = index;
    if (stream.members[at]?.[0] !== n) at = stream.members.findIndex(([number]) => number === n);
    if (at < 0) throw new Error(`The file is damaged: object ${n} is not in the object stream that should hold it`);
    return { stream, at };
  }

  /** Whether object n is one the document has not read yet that stands packed in an object stream, as text alone. */
  packedUnread(n: number): boolean {
    return !this.settled.has(n) && this.places.kindOf(n) === PACKED && !this.structural.has(n);
  }

  /** A packed object's text as its object stream holds it. */
  packedText(n: number): Uint8Array {
    const { stream, at } = this.member(n, this.places.at[n], this.places.second[n]);
    return stream.decoded.subarray(stream.first + stream.members[at][1], stream.ends[at]);
  }

  /**
   * Object n as the file writes it (generation `generation`): a packed one's
   * text; one in the file from after "obj" to its "endobj", or a stream's
   * dictionary and the data its /Length takes, when "endstream" follows there.
   * Null for anything else: free, changed, structural, or not whole.
   */
  sourceText(n: number, generation: number): SourceText | null {
    if (this.changed.has(n) || this.structural.has(n)) return null;
    const kind = this.places.kindOf(n);
    if (kind === PACKED) return generation === 0 ? { text: this.packedText(n) } : null;
    if (kind !== IN_FILE || this.places.second[n] !== generation) return null;
    const { bytes } = this;
    const start = afterObjectHead(bytes, this.places.at[n]);
    if (start < 0) return null;
    // Any keyword ends the text; one other than these two means the object is not whole.
    let ending = '';
    const isValue = (from: number, to: number) => ['true', 'false', 'null'].some((word) => spells(bytes, from, to, word));
    const end = scanObjectText(bytes, { ref: () => {}, word: (from, to) => !isValue(from, to) && ((ending = latin1(bytes, from, to)), true) }, start);
    if (ending !== 'endobj' && ending !== 'stream') return null;
    const stream = ending === 'stream';
    const text = bytes.subarray(start, end);
    if (!stream) return { text };
    const object = this.get(refOf(n, generation));
    if (!(object instanceof PDFRawStream)) return null;
    const declared = object.dict.get(PDFName.of('Length'));
    const length = declared instanceof PDFRef ? this.get(declared) : declared;
    // A wrong /Length was read the library's way: the data no longer matches what is written.
    if (!(length instanceof PDFNumber) || length.asNumber() !== object.contents.length) return null;
    return { text, data: object.contents };
  }

  /**
   * The object streams whose members all stand as the stream writes them: a
   * member read since is parsed again from the stream and must write the same
   * bytes as the document's object. A stream that extends another, or whose
   * dictionary refers to objects, is left out.
   */
  unchangedStreams(): SourceObjectStream[] {
    const numbers = new Set<number>();
    for (const n of this.places.numbers()) if (this.places.kindOf(n) === PACKED) numbers.add(this.places.at[n]);
    const kept: SourceObjectStream[] = [];
    for (const streamNumber of numbers) {
      if (this.places.kindOf(streamNumber) !== IN_FILE) continue;
      const packed = this.packedStream(streamNumber);
      const { dict } = packed.stream;
      if (dict.has(PDFName.of('Extends')) || dict.values().some((value) => value instanceof PDFRef && value !== dict.get(PDFName.of('Length')))) continue;
      const whole = packed.members.every(([n], index) => {
        if (this.places.kindOf(n) !== PACKED || this.places.at[n] !== streamNumber || this.places.second[n] !== index || this.structural.has(n) || this.changed.has(n)) return false;
        if (!this.settled.has(n)) return true;
        const object = super.get(refOf(n));
        if (object === undefined) return false;
        packed.parser.bytes.moveTo(packed.first + packed.members[index][1]);
        return sameBytes(written(object), written(packed.parser.parseObject()));
      });
      if (whole) kept.push({ ref: refOf(streamNumber), stream: packed.stream, members: packed.members.map(([n]) => refOf(n)) });
    }
    return kept;
  }

  /** References to the objects the document has not read yet, of either kind. */
  unread(): PDFRef[] {
    const refs: PDFRef[] = [];
    for (const n of this.places.numbers()) {
      const kind = this.places.kindOf(n);
      if (kind === FREE || this.settled.has(n) || this.structural.has(n)) continue;
      refs.push(refOf(n, kind === IN_FILE ? this.places.second[n] : 0));
    }
    return refs;
  }

  /** The objects read or set so far, reading no more. */
  readSoFar() {
    return super.entries();
  }

  private packedStream(streamNumber: number): Packed {
    let found = this.packed.get(streamNumber);
    if (found) return found;
    if (this.places.kindOf(streamNumber) !== IN_FILE) throw new Error(`The file is damaged: object stream ${streamNumber} is missing`);
    const stream = this.fromFile(streamNumber, this.places.at[streamNumber]);
    if (!(stream instanceof PDFRawStream)) throw new Error(`The file is damaged: object ${streamNumber} is no object stream`);
    const decoded = this.unpackedStreams.get(streamNumber) ?? decodePDFRawStream(stream).decode();
    this.unpackedStreams.delete(streamNumber);
    const parser = parserOver(decoded, this.context);
    const count = stream.dict.lookup(PDFName.of('N'), PDFNumber).asNumber();
    const first = stream.dict.lookup(PDFName.of('First'), PDFNumber).asNumber();
    const members: Packed['members'] = [];
    for (let i = 0; i < count; i++) {
      parser.skipWhitespaceAndComments();
      const objectNumber = parser.parseRawInt();
      parser.skipWhitespaceAndComments();
      members.push([objectNumber, parser.parseRawInt()]);
    }
    // Each member's text runs to where the next one in the stream starts.
    const order = members.map((_, i) => i).sort((a, b) => members[a][1] - members[b][1]);
    const ends: number[] = [];
    order.forEach((i, k) => {
      let next = k + 1;
      while (next < order.length && members[order[next]][1] === members[i][1]) next++;
      ends[i] = next < order.length ? first + members[order[next]][1] : decoded.length;
    });
    found = { stream, parser, decoded, first, members, ends };
    this.packed.set(streamNumber, found);
    return found;
  }

  private readAll(): void {
    if (this.allRead) return;
    this.allRead = true;
    for (const n of this.places.numbers()) this.read(refOf(n));
  }

  override get(ref: PDFRef): PDFObject | undefined {
    this.read(ref);
    return super.get(ref);
  }

  override has(ref: PDFRef): boolean {
    this.read(ref);
    return super.has(ref);
  }

  override set(ref: PDFRef, object: PDFObject): this {
    this.settled.add(ref.objectNumber);
    this.changed.add(ref.objectNumber);
    return super.set(ref, object);
  }

  override delete(ref: PDFRef): boolean {
    this.settled.add(ref.objectNumber);
    this.changed.add(ref.objectNumber);
    return super.delete(ref);
  }

  override get size(): number {
    this.readAll();
    return super.size;
  }

  override entries() {
    this.readAll();
    return super.entries();
  }

  override keys() {
    this.readAll();
    return super.keys();
  }

  override values() {
    this.readAll();
    return super.values();
  }

  override forEach(each: (value: PDFObject, key: PDFRef, map: Map<PDFRef, PDFObject>) => void, self?: unknown): void {
    this.readAll();
    super.forEach(each, self);
  }

  override [Symbol.iterator]() {
    return this.entries();
  }
}

/** The bytes the writing library writes for an object. */
const written = (object: PDFObject) => {
  const bytes = new Uint8Array(object.sizeInBytes());
  object.copyBytesInto(bytes, 0);
  return bytes;
};

const sameBytes = (a: Uint8Array, b: Uint8Array) => {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
};

const isBlank = (byte: number) => byte === 0x20 || byte === CR || byte === LF || byte === 0x09 || byte === 0x0c || byte === 0x00;

/** Where an object's text begins: after "n g obj" at `at`; -1 when that is not what stands there. */
function afterObjectHead(bytes: Uint8Array, at: number): number {
  let i = at;
  for (let part = 0; part < 2; part++) {
    while (i < bytes.length && isBlank(bytes[i])) i++;
    const from = i;
    while (i < bytes.length && isDigit(bytes[i])) i++;
    if (i === from) return -1;
  }
  while (i < bytes.length && isBlank(bytes[i])) i++;
  return OBJ.every((byte, k) => bytes[i + k] === byte) ? i + OBJ.length : -1;
}

/** Whether every object the rows place in the file starts there with its own number: a look at the bytes, no parse. */
function placesHold(bytes: Uint8Array, places: Places): boolean {
  for (const n of places.numbers()) {
    if (places.kindOf(n) !== IN_FILE) continue;
    let at = places.at[n];
    while (at < bytes.length && isBlank(bytes[at])) at++;
    let value = 0;
    const from = at;
    for (; at < bytes.length && isDigit(bytes[at]); at++) value = value * 10 + bytes[at] - 0x30;
    if (at === from || value !== n || !isBlank(bytes[at])) return false;
  }
  return true;
}

/** The header's version, or null when the file does not start as a PDF does. */
function headerOf(bytes: Uint8Array): PDFHeader | null {
  const start = new TextDecoder('latin1').decode(bytes.subarray(0, 1024));
  const match = /%PDF-(\d+)\.(\d+)/.exec(start);
  return match ? PDFHeader.forVersion(Number(match[1]), Number(match[2])) : null;
}

/**
 * The document with its objects read on demand, or null when the file's
 * cross-reference sections do not account for it (damaged, rebuilt by hand):
 * the caller then loads it whole. An encrypted file is refused as the
 * library's own load refuses it. The bytes must stay unchanged while the
 * document is in use.
 */
export async function loadOnDemand(bytes: Uint8Array, { updateMetadata = true } = {}): Promise<PDFDocument | null> {
  const header = headerOf(bytes);
  if (!header) return null;
  const context = PDFContext.create();
  context.header = header;
  let sections: Sections;
  try {
    sections = await readSections(bytes, context);
  } catch {
    // Sections this reader cannot follow, or the library's parser failing on one: left to the whole-file load.
    return null;
  }
  const { places, trailers, structural } = sections;
  if (!placesHold(bytes, places)) return null;
  const objects = new ObjectsOnDemand(bytes, context, places, structural);
  (context as unknown as { indirectObjects: Map<PDFRef, PDFObject> }).indirectObjects = objects;
  keepUnread(context, {
    packedUnread: (ref) => ref.generationNumber === 0 && objects.packedUnread(ref.objectNumber),
    packedText: (ref) => objects.packedText(ref.objectNumber),
    unread: () => objects.unread(),
    sourceText: (ref) => objects.sourceText(ref.objectNumber, ref.generationNumber),
    readSoFar: () => objects.readSoFar(),
    unchangedStreams: () => objects.unchangedStreams(),
  });
  let largest = 0;
  for (const n of places.numbers()) largest = n;
  context.largestObjectNumber = largest;
  // An update's trailer that leaves an entry out keeps the older one's, as the whole-file load does.
  const entry = (key: string) => trailers.map((trailer) => trailer.get(PDFName.of(key))).find((value) => value !== undefined);
  context.trailerInfo = { Root: entry('Root'), Encrypt: entry('Encrypt'), Info: entry('Info'), ID: entry('ID') };
  try {
    await objects.unpackAll();
    const catalog = context.lookup(context.trailerInfo.Root);
    if (!(catalog instanceof PDFCatalog) || !(catalog.lookup(PDFName.of('Pages')) instanceof PDFPageTree)) return null;
  } catch {
    return null;
  }
  // The library's constructor serves its own load; it is the one way to wrap a context.
  const Document = PDFDocument as unknown as new (context: PDFContext, ignoreEncryption: boolean, updateMetadata: boolean) => PDFDocument;
  return new Document(context, false, updateMetadata);
}
