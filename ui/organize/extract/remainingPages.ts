// The source rewritten without the extracted pages. Unlike a new document of
// copied pages, it is still the user's document: its outline, information
// entries, named destinations and page labels stay for the pages that remain.
import { PDFArray, PDFDict, PDFName, PDFNumber, PDFRef, PDFStream, type PDFDocument, type PDFObject } from 'pdf-lib';
import { appendPages, createPdf, nameTreeEntries, PageCopier, saveWithCredit } from '../../shared/pageCopy';

const name = (text: string) => PDFName.of(text);

/** Information entries the save writes anew. */
const RENEWED_INFO = new Set(['Creator', 'Producer', 'ModDate']);

const infoOf = (doc: PDFDocument) => doc.context.lookup(doc.context.trailerInfo.Info);

function copyInfo(source: PDFDocument, target: PDFDocument, copier: PageCopier): void {
  const info = infoOf(source);
  const into = infoOf(target);
  if (!(info instanceof PDFDict) || !(into instanceof PDFDict)) return;
  for (const [key, value] of info.entries()) {
    if (RENEWED_INFO.has(key.decodeText())) continue;
    const copied = copier.copyObject(value);
    if (copied) into.set(key, copied);
  }
}

interface CopiedItem {
  ref: PDFRef;
  open: boolean;
  /** Descendants shown when the item is open. */
  shown: number;
}

/** How many entries a list of items shows: each item, and what its open items show. */
const shownBy = (items: CopiedItem[]) => items.reduce((sum, item) => sum + 1 + (item.open ? item.shown : 0), 0);

/**
 * The outline items from `first` on, each with its children: an item whose
 * destination is a removed page goes, unless items below it remain, which it
 * then keeps without a destination.
 */
function copyItems(first: PDFObject | undefined, source: PDFDocument, target: PDFDocument, copier: PageCopier, seen: Set<PDFObject>): CopiedItem[] {
  const items: Array<{ ref: PDFRef; dict: PDFDict; children: CopiedItem[]; open: boolean }> = [];
  for (let at = first; at instanceof PDFRef && !seen.has(at); ) {
    seen.add(at);
    const item = source.context.lookup(at);
    if (!(item instanceof PDFDict)) break;
    const children = copyItems(item.get(name('First')), source, target, copier, seen);
    const copied = target.context.obj({});
    for (const key of ['Title', 'C', 'F']) {
      const value = item.get(name(key));
      const kept = value && copier.copyObject(value);
      if (kept) copied.set(name(key), kept);
    }
    let leadsSomewhere = false;
    const dest = item.get(name('Dest'));
    const action = source.context.lookup(item.get(name('A')));
    if (dest) {
      const kept = copier.copyDestination(dest);
      if (kept) copied.set(name('Dest'), kept), (leadsSomewhere = true);
    } else if (action instanceof PDFDict) {
      const kept = copier.copyObject(action);
      if (kept) copied.set(name('A'), kept), (leadsSomewhere = true);
    } else {
      // A heading of the source that never led anywhere stays one.
      leadsSomewhere = true;
    }
    if (leadsSomewhere || children.length > 0) {
      const count = item.lookup(name('Count'));
      const open = !(count instanceof PDFNumber && count.asNumber() < 0);
      items.push({ ref: target.context.register(copied), dict: copied, children, open });
    }
    at = item.get(name('Next'));
  }
  return items.map(({ ref, dict, children, open }, i) => {
    if (i > 0) dict.set(name('Prev'), items[i - 1].ref);
    if (i < items.length - 1) dict.set(name('Next'), items[i + 1].ref);
    if (children.length > 0) {
      dict.set(name('First'), children[0].ref);
      dict.set(name('Last'), children[children.length - 1].ref);
      dict.set(name('Count'), PDFNumber.of(open ? shownBy(children) : -shownBy(children)));
      for (const child of children) target.context.lookup(child.ref, PDFDict).set(name('Parent'), ref);
    }
    return { ref, open, shown: shownBy(children) };
  });
}

function copyOutline(source: PDFDocument, target: PDFDocument, copier: PageCopier): void {
  const outline = source.catalog.lookup(name('Outlines'));
  if (!(outline instanceof PDFDict)) return;
  const items = copyItems(outline.get(name('First')), source, target, copier, new Set());
  if (items.length === 0) return;
  const root = target.context.register(
    target.context.obj({ Type: 'Outlines', First: items[0].ref, Last: items[items.length - 1].ref, Count: shownBy(items) }),
  );
  for (const item of items) target.context.lookup(item.ref, PDFDict).set(name('Parent'), root);
  target.catalog.set(name('Outlines'), root);
}

/** Named destinations that lead to remaining pages, in both places a document may keep them. */
function copyNamedDestinations(source: PDFDocument, target: PDFDocument, copier: PageCopier): void {
  const dests = source.catalog.lookup(name('Dests'));
  if (dests instanceof PDFDict) {
    const kept = target.context.obj({});
    for (const [key, value] of dests.entries()) {
      const copied = copier.copyDestination(value);
      if (copied) kept.set(key, copied);
    }
    if (kept.entries().length > 0) target.catalog.set(name('Dests'), target.context.register(kept));
  }
  const names = source.catalog.lookup(name('Names'));
  if (!(names instanceof PDFDict)) return;
  const kept: PDFObject[] = [];
  for (const [key, value] of nameTreeEntries(source, names.get(name('Dests')))) {
    const copied = copier.copyDestination(value);
    const copiedKey = copier.copyObject(key);
    if (copied && copiedKey) kept.push(copiedKey, copied);
  }
  if (kept.length === 0) return;
  const tree = target.context.register(target.context.obj({ Names: kept }));
  target.catalog.set(name('Names'), target.context.obj({ Dests: tree }));
}

interface LabelRange {
  start: number;
  style?: PDFObject;
  prefix?: PDFObject;
  first: number;
}

/** The label ranges of the number tree, by first page index, ascending. */
function labelRanges(node: PDFObject | undefined, source: PDFDocument, seen = new Set<PDFObject>()): LabelRange[] {
  const dict = source.context.lookup(node);
  if (!(dict instanceof PDFDict) || seen.has(dict)) return [];
  seen.add(dict);
  const ranges: LabelRange[] = [];
  const nums = dict.lookup(name('Nums'));
  if (nums instanceof PDFArray) {
    for (let i = 0; i + 1 < nums.size(); i += 2) {
      const start = nums.lookup(i);
      const label = nums.lookup(i + 1);
      if (!(start instanceof PDFNumber) || !(label instanceof PDFDict)) continue;
      const first = label.lookup(name('St'));
      ranges.push({
        start: start.asNumber(),
        style: label.get(name('S')),
        prefix: label.get(name('P')),
        first: first instanceof PDFNumber ? first.asNumber() : 1,
      });
    }
  }
  const kids = dict.lookup(name('Kids'));
  if (kids instanceof PDFArray) for (let i = 0; i < kids.size(); i++) ranges.push(...labelRanges(kids.get(i), source, seen));
  return ranges.sort((a, b) => a.start - b.start);
}

/** Page labels of the remaining pages as they read in the source: a new range wherever the run of numbers breaks. */
function copyPageLabels(source: PDFDocument, target: PDFDocument, copier: PageCopier, kept: number[]): void {
  const ranges = labelRanges(source.catalog.get(name('PageLabels')), source);
  if (ranges.length === 0) return;
  const nums: PDFObject[] = [];
  let previous: { range: LabelRange | undefined; number: number } | null = null;
  kept.forEach((index, at) => {
    const range = ranges.filter((r) => r.start <= index).at(-1);
    // Pages before the first range read as plain page numbers.
    const number = range ? range.first + index - range.start : index + 1;
    if (previous && previous.range === range && previous.number + 1 === number) {
      previous.number = number;
      return;
    }
    previous = { range, number };
    const label = target.context.obj({});
    const style = range ? range.style : name('D');
    if (style) label.set(name('S'), copier.copyObject(style) ?? name('D'));
    const prefix = range?.prefix && copier.copyObject(range.prefix);
    if (prefix) label.set(name('P'), prefix);
    if (number !== 1) label.set(name('St'), PDFNumber.of(number));
    nums.push(PDFNumber.of(at), label);
  });
  target.catalog.set(name('PageLabels'), target.context.obj({ Nums: nums }));
}

/** Catalog entries the steps above make anew for the remaining pages. */
const REMADE = new Set(['Type', 'Pages', 'Outlines', 'Dests', 'PageLabels', 'Names']);
/** A form's fields and article threads are bound to entries of the pages that the page copy leaves out. */
const NOT_CARRIED = new Set(['AcroForm', 'Threads']);

/**
 * True when `value` leads, through any chain of references, to a removed page,
 * an annotation of one, or the page tree. Remaining pages end the walk.
 */
function leadsToRemoved(source: PDFDocument, value: PDFObject, removed: ReadonlySet<PDFRef>, kept: ReadonlySet<PDFRef>): boolean {
  const seen = new Set<PDFRef>();
  const pending: Array<PDFObject | undefined> = [value];
  while (pending.length > 0) {
    const item = pending.pop();
    if (item instanceof PDFRef) {
      if (removed.has(item)) return true;
      if (kept.has(item) || seen.has(item)) continue;
      seen.add(item);
      pending.push(source.context.lookup(item));
    } else if (item instanceof PDFDict) {
      if (item.lookup(name('Type')) === name('Pages')) return true;
      pending.push(...item.values());
    } else if (item instanceof PDFArray) pending.push(...item.asArray());
    else if (item instanceof PDFStream) pending.push(item.dict);
  }
  return false;
}

/**
 * The catalog's other entries (how the document opens, its viewer settings,
 * language, metadata, other name trees), each kept unless it leads to a removed page.
 */
function copyCatalogEntries(source: PDFDocument, target: PDFDocument, copier: PageCopier, removed: readonly number[]): void {
  const pages = source.getPages();
  const kept = new Set(pages.filter((_, index) => !removed.includes(index)).map((page) => page.ref));
  const gone = new Set<PDFRef>();
  for (const index of removed) {
    gone.add(pages[index].ref);
    const annots = pages[index].node.lookup(name('Annots'));
    if (annots instanceof PDFArray) for (const annot of annots.asArray()) if (annot instanceof PDFRef) gone.add(annot);
  }
  const carried = (value: PDFObject) => (leadsToRemoved(source, value, gone, kept) ? null : copier.copyObject(value));
  for (const [key, value] of source.catalog.entries()) {
    const text = key.decodeText();
    if (REMADE.has(text) || NOT_CARRIED.has(text)) continue;
    const copied = carried(value);
    if (copied) target.catalog.set(key, copied);
  }
  const names = source.catalog.lookup(name('Names'));
  if (!(names instanceof PDFDict)) return;
  for (const [key, value] of names.entries()) {
    if (key === name('Dests')) continue;
    const copied = carried(value);
    if (!copied) continue;
    const found = target.catalog.lookup(name('Names'));
    const into = found instanceof PDFDict ? found : target.context.obj({});
    target.catalog.set(name('Names'), into);
    into.set(key, copied);
  }
}

/**
 * The source without the pages at `removed` (first page 0): the remaining
 * pages, their outline items, information entries, named destinations, page
 * labels and the catalog's other entries; nothing that leads to a removed page.
 */
export async function withoutPages(source: PDFDocument, removed: readonly number[]): Promise<Uint8Array> {
  const gone = new Set(removed);
  const kept = source.getPageIndices().filter((index) => !gone.has(index));
  const doc = await createPdf();
  const { copier, pages } = await PageCopier.begin(doc, source, kept);
  appendPages(doc, pages);
  copyInfo(source, doc, copier);
  copyOutline(source, doc, copier);
  copyNamedDestinations(source, doc, copier);
  copyPageLabels(source, doc, copier, kept);
  copyCatalogEntries(source, doc, copier, removed);
  return saveWithCredit(doc);
}
