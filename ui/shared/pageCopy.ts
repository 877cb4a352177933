// New documents built from copied pages ("Split", "Extract Pages", "Arrange
// Pages", "Merge"): only the pages and what they refer to, nothing of the
// source's document level, and our credit in Creator and Producer.
//
// The library's own page copy follows every reference, so a link to another
// page pulled that page in as a hidden copy outside the page tree, and each
// call wrote the fonts and images again. This copier takes all pages of one
// source in one pass, writes each shared object once, and drops whatever would
// lead to a page that is not copied.
import {
  EncryptedPDFError,
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFHexString,
  PDFName,
  PDFNull,
  PDFPage,
  PDFPageLeaf,
  ParseSpeeds,
  PDFRawStream,
  PDFRef,
  PDFStream,
  PDFString,
  type PDFObject,
} from 'pdf-lib';
import { saveCompactly } from './compactSave';
import { decodedString, latin1, parseObjectText, replacedSpans, scanObjectText, type TextValue } from './objectText';
import { loadOnDemand } from './onDemandLoad';
import { loadPdf } from './pdfLoad';
import { unreadObjects, type SourceText, type UnreadObjects } from './unreadObjects';
import { WrittenObject, WrittenStream } from './writtenObjects';
import { refOf } from './refs';

export const CREDIT = 'Brannock';

/** Load and save without the library's pauses for the page's sake: for work in workers. Nothing they write changes. */
export const WITHOUT_PAUSES = { parseSpeed: ParseSpeeds.Fastest } as const;
export const SAVE_WITHOUT_PAUSES = { objectsPerTick: Infinity } as const;

/**
 * A source to copy pages from, its objects read as the copy reaches them; an
 * encrypted or damaged file is refused here. A file whose cross-reference the
 * reader cannot follow gets the writing library's whole-file load, with no
 * pauses: the tools load in workers, where the library's pauses (a timer
 * every hundred objects, never under 4 ms in a browser) only add up to
 * seconds on a long document.
 */
export const loadSourcePdf = async (bytes: Uint8Array) => (await loadOnDemand(bytes)) ?? loadPdf(bytes, WITHOUT_PAUSES);

const ENCRYPTED_MESSAGE = new EncryptedPDFError().message;

/**
 * Why a source could not be read or loaded, in the user's words, to follow its
 * name: the host's refusal is its own text; the library's errors carry hints
 * for developers, so they are told apart by kind only.
 */
export function loadFailureReason(error: unknown): string {
  if (typeof error === 'string') return `could not be read: ${error}`;
  // The library's error classes lose their prototype when thrown: told apart by message.
  if (error instanceof Error && error.message === ENCRYPTED_MESSAGE) return 'is password-protected (encrypted)';
  return 'is damaged or is not a PDF file';
}

/** An empty document; the library's defaults date it now. */
export const createPdf = () => PDFDocument.create();

export async function saveWithCredit(doc: PDFDocument): Promise<Uint8Array> {
  doc.setCreator(CREDIT);
  doc.setProducer(CREDIT);
  // A one-page file has few objects to pack, and each packed stream costs a
  // compressor set up anew: written loose, a split into single pages takes
  // half the time for a fifth more bytes. Longer ones are packed with the
  // platform's deflate: the library's own, in script, took most of the save.
  if (doc.getPageCount() <= 1) return doc.save({ ...SAVE_WITHOUT_PAUSES, useObjectStreams: false });
  return saveCompactly(doc);
}

const DROPPED = Symbol('dropped');
type Copied = PDFObject | typeof DROPPED;

// The library's own lookup decodes the text every time; a copy asks for the same few names per object.
const knownNames = new Map<string, PDFName>();
const name = (text: string) => {
  let found = knownNames.get(text);
  if (!found) knownNames.set(text, (found = PDFName.of(text)));
  return found;
};
const INHERITED = ['Resources', 'MediaBox', 'CropBox', 'Rotate'];
/** A page's entries the library reads back from a copied page (its size, its turn): copied as its objects. */
const READ_BACK = new Set(['MediaBox', 'CropBox', 'BleedBox', 'TrimBox', 'ArtBox', 'Rotate', 'UserUnit'].map(name));
/**
 * Names of what a copy may have to change or leave out (pages, page tree
 * nodes, form widgets): an object whose text names one is read and copied as
 * objects; any other is carried over as written.
 */
const READ_NAMES = new Set(['Page', 'Pages', 'Widget']);
/**
 * Names of links, jumps and destinations: an object whose text names one is
 * read from its text, to drop it when it leads to a page not copied and to
 * write the destinations it gives by name as the ones they name. A manual
 * holds tens of thousands of links, and reading each as objects took most of
 * a copy of all its pages.
 */
const LINK_NAMES = new Set(['Link', 'GoTo', 'Dest']);

/** The name under `key`, or undefined when there is none or it is no name (damaged files). */
const nameIn = (dict: PDFDict, key: string) => {
  const value = dict.lookup(name(key));
  return value instanceof PDFName ? value : undefined;
};
const PAGE = name('Page');
const PAGES = name('Pages');
const LINK = name('Link');
const WIDGET = name('Widget');
const GO_TO = name('GoTo');
const isTextual = (value: PDFObject | undefined): value is PDFString | PDFHexString =>
  value instanceof PDFString || value instanceof PDFHexString;
/** A string's text as the library decodes it, a plain one without its decoding. */
const textOf = (value: PDFString | PDFHexString) => decodedString(value.asString(), value instanceof PDFHexString);

/** The key and value pairs of a name tree, leaves in order. */
export function nameTreeEntries(doc: PDFDocument, node: PDFObject | undefined, seen = new Set<PDFObject>()): Array<[PDFObject, PDFObject]> {
  const dict = doc.context.lookup(node);
  if (!(dict instanceof PDFDict) || seen.has(dict)) return [];
  seen.add(dict);
  const entries: Array<[PDFObject, PDFObject]> = [];
  const names = dict.lookup(name('Names'));
  if (names instanceof PDFArray) for (let i = 0; i + 1 < names.size(); i += 2) entries.push([names.lookup(i)!, names.get(i + 1)]);
  const kids = dict.lookup(name('Kids'));
  if (kids instanceof PDFArray) for (let i = 0; i < kids.size(); i++) entries.push(...nameTreeEntries(doc, kids.get(i), seen));
  return entries;
}

// Read once per loaded source: a split copies from one source many times.
const namedCache = new WeakMap<PDFDocument, Map<string, PDFObject>>();
/** The explicit destination each name stands for, as looked up so far: a manual's links name the same few thousand. */
const resolvedCache = new WeakMap<PDFDocument, Map<string, PDFObject | undefined>>();
/**
 * An explicit destination as its object's text writes it: its page, and the
 * array's text with where its references stand. Read so instead of as
 * library objects: a manual's tens of thousands of destinations, each parsed
 * and written again, took a third of a copy of all its pages.
 */
type DestinationText = { page: PDFRef | undefined; text: Uint8Array; refs: Array<{ ref: PDFRef; from: number; to: number }> };
const destinationTextCache = new WeakMap<PDFDocument, Map<string, DestinationText | null>>();
/** An object's text as the source writes it, with where its references stand. */
type PlainText = SourceText & {
  spans: Array<{ objectNumber: number; generation: number; from: number; to: number }>;
  /** The object read from its text, when it names a link, a jump or a destination. */
  parsed?: TextValue;
};
/** Changes to a written object's text: where, and what stands there in the copy. */
type TextChange = { from: number; to: number; text: string };
type TextDict = Extract<TextValue, { kind: 'dict' }>;
/** The value of the last entry under `key`, as the library reads a dictionary. */
const entryOf = (dict: TextDict, key: string) => dict.entries.findLast(([entry]) => entry === key)?.[1];
const isNameText = (value: TextValue | undefined, text: string) => value?.kind === 'name' && value.text === text;
const plainTextCache = new WeakMap<PDFDocument, Map<PDFRef, PlainText | null>>();
const pagesCache = new WeakMap<PDFDocument, { pages: PDFPage[]; refs: Set<PDFRef> }>();

/** The source's pages in tree order and the set of their references, walked once per loaded source. */
function pagesOf(source: PDFDocument) {
  let found = pagesCache.get(source);
  if (!found) {
    const pages = source.getPages();
    found = { pages, refs: new Set(pages.map((page) => page.ref)) };
    pagesCache.set(source, found);
  }
  return found;
}

/** The source's named destinations: the catalog's /Dests and the /Names tree's /Dests. */
function namedDestinations(source: PDFDocument): Map<string, PDFObject> {
  const cached = namedCache.get(source);
  if (cached) return cached;
  const found = new Map<string, PDFObject>();
  namedCache.set(source, found);
  const dests = source.catalog.lookup(name('Dests'));
  if (dests instanceof PDFDict) for (const [key, value] of dests.entries()) found.set(`/${key.decodeText()}`, value);
  const names = source.catalog.lookup(name('Names'));
  if (names instanceof PDFDict) {
    for (const [key, value] of nameTreeEntries(source, names.get(name('Dests')))) if (isTextual(key)) found.set(textOf(key), value);
  }
  return found;
}

/** The lookup key of a destination given by name: "/Name" for names, the text for strings. */
const destinationKey = (value: PDFObject | undefined) =>
  value instanceof PDFName ? `/${value.decodeText()}` : isTextual(value) ? textOf(value) : null;

/**
 * Copies pages of one source into one target. Every object reached from the
 * pages is written once however many pages share it; references to pages that
 * are not copied are dropped, and so are links that lead to them.
 */
export class PageCopier {
  private readonly refs = new Map<PDFRef, PDFRef | typeof DROPPED>();
  private readonly direct = new Map<PDFObject, Copied>();
  private readonly sourcePages: PDFPage[];
  private readonly pageRefs: Set<PDFRef>;
  /** Source page ref -> its first copy. */
  private readonly copies = new Map<PDFRef, PDFRef>();
  private names: Map<string, PDFObject> | null = null;
  private resolved: Map<string, PDFObject | undefined> | null = null;
  private destinationTexts: Map<string, DestinationText | null> | null = null;
  /** Of each destination name looked at: whether it leads to a page not copied, and what its copy writes. */
  private readonly awayByKey = new Map<string, boolean>();
  private readonly changeByKey = new Map<string, string | null>();
  /** The source's objects as its file writes them, when it was loaded object by object. */
  private readonly written: UnreadObjects | null;
  /** The source's objects that may be carried over as written, scanned once for all the copies made of it. */
  private readonly plainTexts: Map<PDFRef, PlainText | null>;
  /** Above 0 while a page's read-back entries are copied. */
  private readingBack = 0;

  private constructor(
    private readonly source: PDFDocument,
    private readonly target: PDFDocument,
    indices: readonly number[],
  ) {
    ({ pages: this.sourcePages, refs: this.pageRefs } = pagesOf(source));
    this.written = unreadObjects(source.context);
    let texts = plainTextCache.get(source);
    if (!texts) plainTextCache.set(source, (texts = new Map()));
    this.plainTexts = texts;
    for (const index of indices) {
      const page = this.sourcePages[index];
      if (!page) throw new Error(`Page index ${index} is out of range (the document has ${this.sourcePages.length} pages)`);
      if (!this.copies.has(page.ref)) this.copies.set(page.ref, target.context.nextRef());
    }
  }

  private copyAll(indices: readonly number[]): PDFPage[] {
    const done = new Set<PDFRef>();
    return indices.map((index) => {
      const page = this.sourcePages[index];
      const again = done.has(page.ref);
      done.add(page.ref);
      const ref = again ? this.target.context.nextRef() : this.copies.get(page.ref)!;
      return this.copyPage(page, ref, again);
    });
  }

  private copyPage(page: PDFPage, ref: PDFRef, again: boolean): PDFPage {
    const original = page.node;
    const leaf = original.clone(this.target.context);
    for (const key of INHERITED) {
      const value = original.getInheritableAttribute(name(key));
      if (!leaf.get(name(key)) && value) leaf.set(name(key), value);
    }
    // The page tree and article threads are the source's document level.
    leaf.delete(name('Parent'));
    leaf.delete(name('B'));
    for (const [key, value] of leaf.entries()) {
      const copied = key === name('Annots') && again ? this.copyAnnotationsAgain(value, ref) : READ_BACK.has(key) ? this.copyReadBack(value) : this.copy(value);
      if (copied === DROPPED) leaf.delete(key);
      else leaf.set(key, copied);
    }
    this.target.context.assign(ref, leaf);
    return PDFPage.of(leaf, ref, this.target);
  }

  /** A page copied a second time gets annotations of its own, each pointing back at it. */
  private copyAnnotationsAgain(value: PDFObject, pageRef: PDFRef): Copied {
    const annots = this.source.context.lookup(value);
    if (!(annots instanceof PDFArray)) return this.copy(value);
    const copied = PDFArray.withContext(this.target.context);
    for (let i = 0; i < annots.size(); i++) {
      const annot = annots.lookup(i);
      if (!(annot instanceof PDFDict) || this.isDead(annot)) continue;
      const own = annot.clone(this.target.context);
      for (const [key, entry] of annot.entries()) {
        const entryCopy = key === name('P') ? pageRef : this.copyEntry(annot, key, entry);
        if (entryCopy === DROPPED) own.delete(key);
        else own.set(key, entryCopy);
      }
      copied.push(this.target.context.register(own));
    }
    return copied;
  }

  private copy(value: PDFObject): Copied {
    if (value instanceof PDFRef) return this.copyRef(value);
    if (value instanceof PDFDict || value instanceof PDFArray || value instanceof PDFStream) {
      const known = this.direct.get(value);
      if (known) return known;
      const copied = this.copyContainer(value);
      this.direct.set(value, copied);
      return copied;
    }
    // Numbers, names, strings and the like never change in place: shared, not cloned.
    return value;
  }

  private copyReadBack(value: PDFObject): Copied {
    this.readingBack++;
    try {
      return this.copy(value);
    } finally {
      this.readingBack--;
    }
  }

  private copyRef(ref: PDFRef): Copied {
    if (this.pageRefs.has(ref)) return this.copies.get(ref) ?? DROPPED;
    const known = this.refs.get(ref);
    if (known) return known;
    const written = this.readingBack === 0 ? this.writtenPlain(ref) : null;
    if (written) {
      const changes = written.parsed ? this.linkChanges(written.parsed) : [];
      // Its text alone cannot tell what the copy needs: read as objects.
      if (changes === null) return this.copyRead(ref);
      if (changes === DROPPED) {
        this.refs.set(ref, DROPPED);
        return DROPPED;
      }
      const { spans } = written;
      const copiedRef = this.target.context.nextRef();
      this.refs.set(ref, copiedRef);
      const copies = spans.map(({ objectNumber, generation }) => this.copyRef(refOf(objectNumber, generation)));
      // A reference the copy leaves out: read as objects, so an array loses the element and a dictionary the entry.
      if (copies.includes(DROPPED)) return this.copyRead(ref, copiedRef);
      const renumbered: TextChange[] = spans.map(({ from, to }, k) => {
        const copy = copies[k];
        return { from, to, text: copy instanceof PDFRef ? copy.toString() : 'null' };
      });
      // Destinations given by name hold no references: the two kinds of change never overlap.
      const all = changes.length === 0 ? renumbered : [...renumbered, ...changes].sort((a, b) => a.from - b.from);
      const text = replacedSpans(written.text, all, all.map((change) => change.text));
      this.target.context.assign(copiedRef, written.data ? new WrittenStream(this.target.context, text, written.data) : new WrittenObject(text));
      return copiedRef;
    }
    return this.copyRead(ref);
  }

  /** The object as the source writes it and the references in its text, when it may be carried over so; null when it must be read. */
  private writtenPlain(ref: PDFRef): PlainText | null {
    const { plainTexts } = this;
    const known = plainTexts.get(ref);
    if (known !== undefined) return known;
    const written = this.written?.sourceText(ref);
    let found: PlainText | null = null;
    if (written) {
      const spans: PlainText['spans'] = [];
      let plain = true;
      let linked = false;
      scanObjectText(written.text, {
        ref: (objectNumber, generation, from, to) => spans.push({ objectNumber, generation, from, to }),
        name: (text) => {
          if (READ_NAMES.has(text)) plain = false;
          else if (LINK_NAMES.has(text)) linked = true;
        },
      });
      // A stream's data is never a destination: only the text of objects that are no stream is read for them.
      const parsed = linked && !written.data ? parseObjectText(written.text) : undefined;
      if (plain && (!linked || parsed)) found = { ...written, spans, ...(parsed && { parsed }) };
    }
    plainTexts.set(ref, found);
    return found;
  }

  /** Copies the object at `ref` from its library objects, into `copiedRef` when that is already given out. */
  private copyRead(ref: PDFRef, copiedRef?: PDFRef): Copied {
    const value = this.source.context.lookup(ref);
    if (value === undefined) return copiedRef ? (this.target.context.assign(copiedRef, PDFNull), copiedRef) : PDFNull;
    if (!copiedRef && value instanceof PDFDict && this.isDead(value)) {
      this.refs.set(ref, DROPPED);
      return DROPPED;
    }
    const into = copiedRef ?? this.target.context.nextRef();
    this.refs.set(ref, into);
    const copied = this.copyContainer(value, true);
    this.target.context.assign(into, copied === DROPPED ? PDFNull : copied);
    return into;
  }

  /** `checked`: the dictionary is already known to be one to copy. */
  private copyContainer(value: PDFObject, checked = false): Copied {
    if (value instanceof PDFArray) {
      const copied = PDFArray.withContext(this.target.context);
      for (let i = 0; i < value.size(); i++) {
        const element = this.copy(value.get(i));
        if (element !== DROPPED) copied.push(element);
      }
      return copied;
    }
    if (value instanceof PDFStream) {
      // A loaded stream's bytes are never changed in place: the copy shares them.
      const copied = value instanceof PDFRawStream ? PDFRawStream.of(this.emptyLike(value.dict), value.contents) : value.clone(this.target.context);
      this.copyEntries(value.dict, copied.dict);
      return copied;
    }
    if (value instanceof PDFDict) {
      if (!checked && this.isDead(value)) return DROPPED;
      const copied = this.emptyLike(value);
      this.copyEntries(value, copied);
      return copied;
    }
    return value;
  }

  /** A plain dictionary starts empty; one of the library's own kinds keeps its class by a clone whose entries are then replaced. */
  private emptyLike(dict: PDFDict): PDFDict {
    return dict.constructor === PDFDict ? PDFDict.withContext(this.target.context) : dict.clone(this.target.context);
  }

  /** Sets the copy of each of `from`'s entries in `into`, in their order, leaving out the dropped ones. */
  private copyEntries(from: PDFDict, into: PDFDict): void {
    // A form field's tree reaches the widgets of other pages: the form is not copied.
    const formless = nameIn(from, 'Subtype') === WIDGET;
    for (const [key, value] of from.entries()) {
      const copied = formless && key === name('Parent') ? DROPPED : this.copyEntry(from, key, value);
      if (copied === DROPPED) into.delete(key);
      else into.set(key, copied);
    }
  }

  /** A destination given by name becomes the explicit one it names, so it survives without the name tree. */
  private copyEntry(owner: PDFDict, key: PDFName, value: PDFObject): Copied {
    const isDestination = key === name('Dest') || (key === name('D') && this.isGoTo(owner));
    if (isDestination) {
      const named = this.resolveNamed(this.source.context.lookup(value));
      if (named) return this.copy(named);
    }
    return this.copy(value);
  }

  private isGoTo(dict: PDFDict) {
    return nameIn(dict, 'S') === GO_TO;
  }

  private resolveNamed(value: PDFObject | undefined): PDFObject | undefined {
    const key = destinationKey(value);
    return key === null ? undefined : this.resolveKey(key);
  }

  /** The explicit destination the name or text `key` ("/Name" for names) stands for. */
  private resolveKey(key: string): PDFObject | undefined {
    if (!this.resolved) {
      this.resolved = resolvedCache.get(this.source) ?? new Map();
      resolvedCache.set(this.source, this.resolved);
    }
    if (this.resolved.has(key)) return this.resolved.get(key);
    this.names ??= namedDestinations(this.source);
    const found = this.source.context.lookup(this.names.get(key));
    const explicit = found instanceof PDFDict ? found.get(name('D')) : found;
    this.resolved.set(key, explicit);
    return explicit;
  }

  /**
   * What the copy changes in an object read from its text, by the rules of
   * the copy through objects: DROPPED when the object is a link or a jump to
   * a page not copied, null when its text alone cannot tell (a part given by
   * reference, a nested dictionary to leave out), else the destinations given
   * by name written as the explicit ones they name.
   */
  private linkChanges(value: TextValue): TextChange[] | null | typeof DROPPED {
    const changes: TextChange[] = [];
    const walk = (part: TextValue, top: boolean): boolean => {
      if (part.kind === 'array') return part.items.every((item) => walk(item, false));
      if (part.kind !== 'dict') return true;
      const dead = this.textIsDead(part);
      if (dead === null || (dead && !top)) return false;
      if (dead) throw DROPPED;
      const goTo = isNameText(entryOf(part, 'S'), 'GoTo');
      for (const [key, entry] of part.entries) {
        if (key === 'Dest' || (key === 'D' && goTo)) {
          const change = this.destinationChange(entry);
          if (change === null) return false;
          if (change) changes.push(change);
        } else if (!walk(entry, false)) return false;
      }
      return true;
    };
    try {
      return walk(value, true) ? changes : null;
    } catch (thrown) {
      if (thrown === DROPPED) return DROPPED;
      throw thrown;
    }
  }

  /** The explicit destination written for one given by name, undefined when it stays as written, null when its text cannot tell. */
  private destinationChange(value: TextValue): TextChange | undefined | null {
    if (value.kind === 'ref' || value.kind === 'dict') return null;
    if (value.kind === 'array') return value.items.every((item) => item.kind !== 'dict') ? undefined : null;
    const key = this.textKey(value);
    if (key === null) return undefined;
    let text = this.changeByKey.get(key);
    if (text === undefined) {
      const written = this.destinationText(key);
      const renumbered = written && this.renumberedDestination(written);
      if (renumbered) text = renumbered;
      else {
        const named = this.resolveKey(key);
        if (named === undefined) return undefined;
        const copied = this.copy(named);
        text = copied === DROPPED ? null : copied.toString();
      }
      this.changeByKey.set(key, text);
    }
    return text === null ? null : { from: value.from, to: value.to, text };
  }

  /**
   * The explicit destination the name `key` stands for, read from the text of
   * the object the name tree gives: an array of plain values, or a dictionary
   * whose /D is one. Null for anything else, which is read as objects.
   */
  private destinationText(key: string): DestinationText | null {
    if (!this.destinationTexts) {
      this.destinationTexts = destinationTextCache.get(this.source) ?? new Map();
      destinationTextCache.set(this.source, this.destinationTexts);
    }
    const known = this.destinationTexts.get(key);
    if (known !== undefined) return known;
    this.names ??= namedDestinations(this.source);
    const target = this.names.get(key);
    const written = target instanceof PDFRef ? this.written?.sourceText(target) : null;
    const parsed = written && !written.data ? parseObjectText(written.text) : null;
    const explicit = parsed?.kind === 'dict' ? entryOf(parsed, 'D') : parsed;
    let found: DestinationText | null = null;
    if (written && explicit?.kind === 'array' && explicit.items.every((item) => item.kind !== 'dict' && item.kind !== 'array')) {
      const refs = explicit.items.flatMap((item) =>
        item.kind === 'ref' ? [{ ref: refOf(item.objectNumber, item.generation), from: item.from - explicit.from, to: item.to - explicit.from }] : [],
      );
      const first = explicit.items[0];
      const page = first?.kind === 'ref' ? refOf(first.objectNumber, first.generation) : undefined;
      found = { page, text: written.text.subarray(explicit.from, explicit.to), refs };
    }
    this.destinationTexts.set(key, found);
    return found;
  }

  /** The destination's text with its references renumbered for the copy; null when one of them is left out. */
  private renumberedDestination({ text, refs }: DestinationText): string | null {
    const copies = refs.map(({ ref }) => this.copyRef(ref));
    if (copies.some((copy) => !(copy instanceof PDFRef))) return null;
    return latin1(replacedSpans(text, refs, copies.map((copy) => copy.toString())));
  }

  /** The destination name's lookup key, as `destinationKey` gives it. */
  private textKey(value: TextValue): string | null {
    if (value.kind === 'name') return `/${value.text}`;
    return value.kind === 'string' ? decodedString(value.text, value.hex) : null;
  }

  /** `isDead` for a dictionary read from its text; null when a part it turns on is given by reference. */
  private textIsDead(dict: TextDict): boolean | null {
    const kinds = ['Type', 'Subtype', 'S'].map((key) => entryOf(dict, key));
    if (kinds.some((kind) => kind?.kind === 'ref')) return null;
    if (isNameText(kinds[0], 'Page') || isNameText(kinds[0], 'Pages')) return true;
    if (isNameText(kinds[2], 'GoTo')) {
      const away = this.textLeadsAway(entryOf(dict, 'D'));
      if (away !== false) return away;
    }
    if (!isNameText(kinds[1], 'Link')) return false;
    const away = this.textLeadsAway(entryOf(dict, 'Dest'));
    if (away !== false) return away;
    const action = entryOf(dict, 'A');
    if (action?.kind === 'ref') return null;
    if (action?.kind !== 'dict') return false;
    const actionKind = entryOf(action, 'S');
    if (actionKind?.kind === 'ref') return null;
    return isNameText(actionKind, 'GoTo') ? this.textLeadsAway(entryOf(action, 'D')) : false;
  }

  /** `leadsAway` for a destination read from its text; null when it is given by reference. */
  private textLeadsAway(dest: TextValue | undefined): boolean | null {
    if (dest === undefined) return false;
    if (dest.kind === 'ref' || dest.kind === 'dict') return null;
    if (dest.kind === 'array') {
      const first = dest.items[0];
      return first?.kind === 'ref' ? this.pageLeadsAway(refOf(first.objectNumber, first.generation)) : false;
    }
    const key = this.textKey(dest);
    if (key === null) return false;
    let away = this.awayByKey.get(key);
    if (away === undefined) {
      const written = this.destinationText(key);
      if (written) away = this.pageLeadsAway(written.page);
      else {
        const named = this.resolveKey(key);
        away = named === undefined ? false : this.pageLeadsAway(this.destinationPage(named));
      }
      this.awayByKey.set(key, away);
    }
    return away;
  }

  /** The page a destination leads to, or undefined when it names none of this document's pages. */
  private destinationPage(dest: PDFObject | undefined): PDFObject | undefined {
    let value = this.source.context.lookup(dest);
    const named = this.resolveNamed(value);
    if (named) value = this.source.context.lookup(named);
    if (value instanceof PDFDict) value = this.source.context.lookup(value.get(name('D')));
    if (!(value instanceof PDFArray) || value.size() === 0) return undefined;
    return value.get(0);
  }

  /** True when the destination leads to a page of the source that is not copied. */
  private leadsAway(dest: PDFObject | undefined): boolean {
    return this.pageLeadsAway(this.destinationPage(dest));
  }

  /** True when `page` is a page of the source that is not copied. */
  private pageLeadsAway(page: PDFObject | undefined): boolean {
    if (!(page instanceof PDFRef)) return false;
    if (this.pageRefs.has(page)) return !this.copies.has(page);
    return this.isPageObject(this.source.context.lookup(page));
  }

  private isPageObject(value: PDFObject | undefined) {
    return value instanceof PDFPageLeaf || (value instanceof PDFDict && nameIn(value, 'Type') === PAGE);
  }

  /**
   * Objects that must not be copied: pages outside the copy (hidden pages, or
   * ones not in the tree), page tree nodes, jumps to such pages, and links
   * whose jump goes there.
   */
  private isDead(dict: PDFDict): boolean {
    if (this.isPageObject(dict) || nameIn(dict, 'Type') === PAGES) return true;
    if (this.isGoTo(dict) && this.leadsAway(dict.get(name('D')))) return true;
    if (nameIn(dict, 'Subtype') !== LINK) return false;
    if (dict.has(name('Dest')) && this.leadsAway(dict.get(name('Dest')))) return true;
    const action = this.source.context.lookup(dict.get(name('A')));
    return action instanceof PDFDict && this.isGoTo(action) && this.leadsAway(action.get(name('D')));
  }

  /** The copy of an explicit or named destination, or null when it leads to a page not copied. */
  copyDestination(dest: PDFObject | undefined): PDFObject | null {
    if (dest === undefined || this.leadsAway(dest)) return null;
    const named = this.resolveNamed(this.source.context.lookup(dest));
    const copied = this.copy(named ?? dest);
    return copied === DROPPED ? null : copied;
  }

  /**
   * Copies of the source pages at `indices` (first page 0), in that order, not
   * yet added to the target (an index given twice gives two pages), and the
   * copier that made them, for callers that go on to copy entries of the
   * source's document level that point at those pages.
   */
  static async begin(target: PDFDocument, source: PDFDocument, indices: readonly number[]) {
    await source.flush();
    const copier = new PageCopier(source, target, indices);
    return { copier, pages: copier.copyAll(indices) };
  }

  /** Copies any other object of the source under the same rules. */
  copyObject(value: PDFObject): PDFObject | null {
    const copied = this.copy(value);
    return copied === DROPPED ? null : copied;
  }
}

/** Copies of the source pages at `indices`, made in one pass, not yet added. */
export const copySourcePages = async (target: PDFDocument, source: PDFDocument, indices: readonly number[]) =>
  (await PageCopier.begin(target, source, indices)).pages;

/**
 * Adds `pages` after the document's own, in their order. The library's add
 * walks every page before the new one, which on a manual's thousand pages
 * took up to seconds: each goes in at the same place instead, the last first.
 */
export function appendPages(doc: PDFDocument, pages: readonly PDFPage[]): void {
  const at = doc.getPageCount();
  for (let i = pages.length - 1; i >= 0; i--) doc.insertPage(at, pages[i]);
}

/** A new document holding copies of the source pages at `indices` (first page 0), in that order. */
export async function copyPagesToNewPdf(source: PDFDocument, indices: number[]): Promise<Uint8Array> {
  const doc = await createPdf();
  appendPages(doc, await copySourcePages(doc, source, indices));
  return saveWithCredit(doc);
}
