// What a page really draws: the resources its content names, followed into
// forms, and the resolution of the images it draws. Used to take out of shared
// resource dictionaries what only a redacted page drew.
import {
  PDFArray,
  PDFDict,
  PDFName,
  PDFNumber,
  PDFRawStream,
  PDFRef,
  PDFStream,
  type PDFContext,
  type PDFDocument,
  type PDFObject,
  type PDFPageLeaf,
} from 'pdf-lib';
import { mayName } from '../../shared/objectText';
import { streamBytes, unpackedBytes } from '../../shared/streamBytes';
import { unreadObjects } from '../../shared/unreadObjects';
import { ContentName, joinBytes, namesInBytes, parseContent, type Operation } from './contentStream';
import { multiply, type Matrix } from './geometry';

const CATEGORIES = ['XObject', 'Font', 'ExtGState', 'Pattern', 'Shading', 'ColorSpace', 'Properties'];
/** What draws content of its own: what a redacted page drew may not stay behind through these. */
const DRAWING = ['XObject', 'Pattern', 'Shading'];
const nameText = (name: PDFName) => name.decodeText();
const numberOf = (value: PDFObject | undefined) => (value instanceof PDFNumber ? value.asNumber() : 0);

const contentStreams = (context: PDFContext, node: PDFDict) => {
  const contents = node.lookup(PDFName.of('Contents'));
  return contents instanceof PDFArray ? contents.asArray().map((item) => context.lookup(item)) : contents ? [contents] : [];
};
const joinedContent = (parts: Array<Uint8Array | null>) => (parts.includes(null) ? null : joinBytes(parts.flatMap((part) => [part!, Uint8Array.of(10)])));

/** A page's content, its streams joined; null when a stream cannot be read. */
export const pageContent = (context: PDFContext, node: PDFDict): Uint8Array | null => joinedContent(contentStreams(context, node).map(streamBytes));

/** As pageContent, unpacked by the platform where it can: for many pages at once. */
export const unpackedPageContent = async (context: PDFContext, node: PDFDict) => joinedContent(await Promise.all(contentStreams(context, node).map(unpackedBytes)));

/** The objects a page's drawing reaches (resources, content), not its place in the tree. */
export function reachableFrom(context: PDFContext, roots: Array<PDFObject | undefined>): Set<PDFRef> {
  const reached = new Set<PDFRef>();
  const pending = [...roots];
  while (pending.length > 0) {
    const item = pending.pop();
    if (item instanceof PDFRef) {
      if (reached.has(item)) continue;
      const target = context.lookup(item);
      const type = target instanceof PDFDict ? target.get(PDFName.of('Type')) : undefined;
      if (type === PDFName.of('Page') || type === PDFName.of('Pages')) continue;
      reached.add(item);
      pending.push(target);
    } else if (item instanceof PDFDict) {
      for (const [key, value] of item.entries()) if (key !== PDFName.of('Parent') && key !== PDFName.of('P')) pending.push(value);
    } else if (item instanceof PDFArray) pending.push(...item.asArray());
    else if (item instanceof PDFStream) pending.push(item.dict);
  }
  return reached;
}

/** Operators that only fill or stroke the area they are given: paths, clips, colours and line styles. */
const PAINTING = new Set(
  ['m', 'l', 'c', 'v', 'y', 'h', 're', 'S', 's', 'f', 'F', 'f*', 'B', 'B*', 'b', 'b*', 'n', 'W', 'W*', 'q', 'Q', 'cm']
    .concat(['w', 'J', 'j', 'M', 'd', 'ri', 'i', 'g', 'G', 'rg', 'RG', 'k', 'K', 'cs', 'CS', 'sc', 'SC', 'scn', 'SCN']),
);
/** A tile this small holds a motif (hatching, dots), not a drawing. */
const MOTIF_BYTES = 4096;

/**
 * Whether `ref` is a tiling pattern that is paint, like a colour: a small tile
 * of lines and fills with nothing written, pictured or drawn from resources.
 * It tells nothing of where a page painted with it, so it may stay when the
 * pages that painted with it are redacted, judged once by its own few bytes
 * instead of by reading every page whose resources list it.
 */
function isPaint(context: PDFContext, ref: PDFRef): boolean {
  const pattern = context.lookup(ref);
  if (!(pattern instanceof PDFRawStream) || numberOf(pattern.dict.lookup(PDFName.of('PatternType'))) !== 1) return false;
  const resources = pattern.dict.lookupMaybe(PDFName.of('Resources'), PDFDict);
  for (const category of CATEGORIES.filter((name) => name !== 'ColorSpace')) {
    const entries = resources?.lookup(PDFName.of(category));
    if (entries !== undefined && !(entries instanceof PDFDict && entries.keys().length === 0)) return false;
  }
  const bytes = streamBytes(pattern);
  return bytes !== null && bytes.length <= MOTIF_BYTES && parseContent(bytes).every((operation) => PAINTING.has(operation.operator));
}

/** Pages stop inheriting resources: each names its own, and the tree's nodes hold none. */
function ownResources(doc: PDFDocument) {
  const nodes = new Set<PDFDict>();
  for (const page of doc.getPages()) {
    const { node } = page;
    const inherited = node.getInheritableAttribute(PDFName.of('Resources'));
    if (!node.has(PDFName.of('Resources'))) node.set(PDFName.of('Resources'), inherited ?? doc.context.obj({}));
    for (let parent = node.Parent(); parent; parent = parent.Parent()) nodes.add(parent);
  }
  for (const node of nodes) node.delete(PDFName.of('Resources'));
}

const formOf = (context: PDFContext, value: PDFObject | undefined) => {
  const target = value instanceof PDFRef ? context.lookup(value) : value;
  return target instanceof PDFRawStream && target.dict.get(PDFName.of('Subtype')) === PDFName.of('Form') ? target : null;
};

/** The names a content uses, counting those of forms that draw with their drawer's resources; null when unreadable. */
function usedNames(context: PDFContext, content: Uint8Array | null, resources: PDFDict, seen: Set<PDFObject>): Set<string> | null {
  if (!content) return null;
  const names = namesInBytes(content);
  const xobjects = resources.lookupMaybe(PDFName.of('XObject'), PDFDict);
  for (const name of [...names]) {
    const form = formOf(context, xobjects?.get(PDFName.of(name)));
    if (!form || form.dict.has(PDFName.of('Resources')) || seen.has(form)) continue;
    seen.add(form);
    const inner = usedNames(context, streamBytes(form), resources, seen);
    if (!inner) return null;
    for (const innerName of inner) names.add(innerName);
  }
  return names;
}

/**
 * What a page draws of its resources: the entries its content names (an
 * entry it never names draws nothing of it), or all of them when the content
 * cannot be read. A dictionary every page of a manual shares lists what the
 * others draw too, and all of it counted as the page's sent every page of
 * the document through the search for what only this one drew.
 */
export function drawnResources(context: PDFContext, node: PDFPageLeaf): PDFObject[] {
  const value = node.getInheritableAttribute(PDFName.of('Resources'));
  const resources = context.lookupMaybe(value, PDFDict);
  const used = resources ? usedNames(context, pageContent(context, node), resources, new Set()) : null;
  if (!resources || !used) return value ? [value] : [];
  const drawn: PDFObject[] = [];
  for (const [, entries] of resources.entries()) {
    const dict = context.lookup(entries);
    if (dict instanceof PDFDict) for (const [key, entry] of dict.entries()) if (used.has(nameText(key))) drawn.push(entry);
  }
  return drawn;
}

/**
 * Takes out of a holder's resources the drawing entries its content never
 * names whose objects are doomed (drawn by redacted pages only), giving the
 * holder a copy of its own (dictionaries are shared). Forms and patterns it
 * draws are pruned the same way. A holder listing nothing doomed is not read.
 */
class Pruner {
  private readonly seen = new Set<PDFObject>();
  constructor(
    private readonly context: PDFContext,
    private readonly doomed: Set<PDFRef>,
  ) {}

  /** The names a content uses, counting those of forms that draw with their drawer's resources; null when unreadable. */
  private used(content: Uint8Array | null, resources: PDFDict): Set<string> | null {
    return usedNames(this.context, content, resources, this.seen);
  }

  /** Whether a holder's resources list anything doomed: only then is its content read. */
  lists(dict: PDFDict) {
    const resources = dict.lookupMaybe(PDFName.of('Resources'), PDFDict);
    return resources !== undefined && this.listsDoomed(resources);
  }

  private listsDoomed(resources: PDFDict) {
    return DRAWING.some((category) =>
      resources.lookupMaybe(PDFName.of(category), PDFDict)?.values().some((value) => value instanceof PDFRef && this.doomed.has(value)),
    );
  }

  holder(dict: PDFDict, content: () => Uint8Array | null) {
    const resources = dict.lookupMaybe(PDFName.of('Resources'), PDFDict);
    if (!resources || !this.listsDoomed(resources)) return;
    const used = this.used(content(), resources);
    let copy: PDFDict | null = null;
    for (const category of DRAWING) {
      const entries = resources.lookupMaybe(PDFName.of(category), PDFDict);
      if (!entries) continue;
      for (const [key, value] of entries.entries()) {
        if (!(value instanceof PDFRef) || !this.doomed.has(value)) continue;
        if (used && !used.has(nameText(key))) {
          copy ??= this.copyOf(resources);
          copy.lookup(PDFName.of(category), PDFDict).delete(key);
        } else this.stream(value);
      }
    }
    if (copy) dict.set(PDFName.of('Resources'), copy);
  }

  /** A form, a tiling pattern or an appearance: a content with resources of its own. */
  stream(value: PDFObject | undefined) {
    const target = value instanceof PDFRef ? this.context.lookup(value) : value;
    if (!(target instanceof PDFRawStream) || this.seen.has(target)) return;
    this.seen.add(target);
    this.holder(target.dict, () => streamBytes(target));
  }

  private copyOf(resources: PDFDict): PDFDict {
    const copy = this.context.obj({});
    for (const [key, value] of resources.entries()) {
      const entries = CATEGORIES.includes(nameText(key)) ? resources.lookupMaybe(key, PDFDict) : undefined;
      copy.set(key, entries ? entries.clone(this.context) : value);
    }
    return copy;
  }
}

/** Appearance streams of an annotation: each of N, R, D, a stream or a set of states. */
function appearances(context: PDFContext, annot: PDFDict): PDFObject[] {
  const ap = annot.lookupMaybe(PDFName.of('AP'), PDFDict);
  if (!ap) return [];
  const found: PDFObject[] = [];
  for (const kind of ['N', 'R', 'D']) {
    const entry = ap.get(PDFName.of(kind));
    const target = entry instanceof PDFRef ? context.lookup(entry) : entry;
    if (target instanceof PDFDict && !(target instanceof PDFStream)) found.push(...target.values());
    else if (entry) found.push(entry);
  }
  return found;
}

/**
 * Leaves in the file nothing of what the redacted pages drew (`doomed`) that
 * they no longer draw, unless another page really draws it: first each
 * redacted page's own resources keep only what its new drawing names, then
 * every other holder loses the entries it lists for those objects without
 * drawing them. Objects left unreferenced are for the caller to drop.
 */
export async function pruneSharedResources(doc: PDFDocument, doomed: Set<PDFRef>, redacted: PDFDict[]): Promise<void> {
  if (doomed.size === 0) return;
  const { context } = doc;
  const own = new Pruner(context, doomed);
  for (const node of redacted) own.holder(node, () => pageContent(context, node));
  const still = reachableFrom(context, redacted.flatMap((node) => [node.get(PDFName.of('Contents')), node.get(PDFName.of('Resources')), node.get(PDFName.of('Annots'))]));
  const gone = new Set([...doomed].filter((ref) => !still.has(ref) && !isPaint(context, ref)));
  if (gone.size === 0) return;
  ownResources(doc);
  const pruner = new Pruner(context, gone);
  const unread = unreadObjects(context);
  // A resource dictionary every page shares has every page read: their contents are unpacked together, by the platform.
  const listing = doc.getPages().filter((page) => !redacted.includes(page.node) && pruner.lists(page.node));
  const contents = new Map(await Promise.all(listing.map(async (page) => [page.node, await unpackedPageContent(context, page.node)] as const)));
  for (const page of doc.getPages()) {
    if (!redacted.includes(page.node)) pruner.holder(page.node, () => (contents.has(page.node) ? contents.get(page.node)! : pageContent(context, page.node)));
    for (const annot of page.node.lookupMaybe(PDFName.of('Annots'), PDFArray)?.asArray() ?? []) {
      // Most annotations are links without appearances: one never read is read only when its text names some.
      if (annot instanceof PDFRef && unread?.packedUnread(annot) && !mayName(unread.packedText(annot), 'AP')) continue;
      const dict = context.lookupMaybe(annot, PDFDict);
      if (dict) for (const stream of appearances(context, dict)) pruner.stream(stream);
    }
  }
}


/** Pixels per inch of an image of w by h samples drawn by `ctm` on the unit square. */
const resolution = (w: number, h: number, ctm: Matrix) => {
  const across = Math.hypot(ctm[0], ctm[1]) / 72;
  const down = Math.hypot(ctm[2], ctm[3]) / 72;
  return Math.max(across > 0 ? w / across : 0, down > 0 ? h / down : 0);
};

/** The highest resolution at which the page draws an image, in pixels per inch; 0 when it draws none. */
export function imageResolution(context: PDFContext, node: PDFPageLeaf): number {
  let best = 0;
  const seen = new Set<PDFObject>();
  const walk = (operations: Operation[], resources: PDFDict | undefined, start: Matrix) => {
    const stack: Matrix[] = [];
    let ctm = start;
    for (const { operator, operands, data } of operations) {
      if (operator === 'q') stack.push(ctm);
      else if (operator === 'Q') ctm = stack.pop() ?? ctm;
      else if (operator === 'cm' && operands.length === 6 && operands.every((o) => typeof o === 'number')) ctm = multiply(operands as Matrix, ctm);
      else if (operator === 'BI' && data) {
        const dict = operands[0] as Map<string, unknown>;
        const w = Number(dict.get('W') ?? dict.get('Width') ?? 0);
        const h = Number(dict.get('H') ?? dict.get('Height') ?? 0);
        best = Math.max(best, resolution(w, h, ctm));
      } else if (operator === 'Do' && operands[0] instanceof ContentName) {
        const ref = resources?.lookupMaybe(PDFName.of('XObject'), PDFDict)?.get(PDFName.of(operands[0].name));
        const target = ref instanceof PDFRef ? context.lookup(ref) : ref;
        if (!(target instanceof PDFRawStream) || seen.has(target)) continue;
        const subtype = target.dict.get(PDFName.of('Subtype'));
        if (subtype === PDFName.of('Image')) {
          best = Math.max(best, resolution(numberOf(target.dict.lookup(PDFName.of('Width'))), numberOf(target.dict.lookup(PDFName.of('Height'))), ctm));
        } else if (subtype === PDFName.of('Form')) {
          seen.add(target);
          const bytes = streamBytes(target);
          const matrix = target.dict.lookupMaybe(PDFName.of('Matrix'), PDFArray)?.asArray().map(numberOf) as Matrix | undefined;
          const own = target.dict.lookupMaybe(PDFName.of('Resources'), PDFDict) ?? resources;
          if (bytes) walk(parseContent(bytes), own, matrix?.length === 6 ? multiply(matrix, ctm) : ctm);
        }
      }
    }
  };
  const content = pageContent(context, node);
  if (content) walk(parseContent(content), node.lookupMaybe(PDFName.of('Resources'), PDFDict), [1, 0, 0, 1, 0, 0]);
  return best;
}
