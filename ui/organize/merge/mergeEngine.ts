// Joins PDF documents into one new document: pages copied as they are or drawn
// onto pages of one size, optional even-padding blank pages, and one outline
// item per document. No host calls: the caller hands in a reader per source.
import {
  PDFDocument,
  PDFHexString,
  PDFName,
  PDFNumber,
  PDFPage,
  PDFString,
  type PDFRef,
} from 'pdf-lib';
import { copySourcePages, loadFailureReason, loadSourcePdf, SAVE_WITHOUT_PAUSES } from '../../shared/pageCopy';
import { dropUnreachable } from '../../shared/unreachableObjects';

export const ORIGINAL_SIZES = 'Original Sizes (No change)';
export const PAGE_SIZE_CHOICES = [ORIGINAL_SIZES, 'Fit to A4', 'Fit to Letter', 'Scale to First Page'] as const;

export interface MergeConfig {
  addBookmarks: boolean;
  addBlankPages: boolean;
  discardOriginals: boolean;
  /** The caption of the chosen page-size option. */
  normalizeSize: string;
}

/** What a `start-merge` without detail means. */
export const DEFAULT_MERGE_CONFIG: MergeConfig = {
  addBookmarks: false,
  addBlankPages: false,
  discardOriginals: false,
  normalizeSize: ORIGINAL_SIZES,
};

export type PageSize = [width: number, height: number];

export const A4: PageSize = [595.28, 841.89];
export const LETTER: PageSize = [612, 792];
// pdf-lib's own default page, used for padding whatever the size option says.
const BLANK_PAGE: PageSize = A4;

export const BRAND = 'Brannock';

export interface MergeSource {
  /** The outline title: the record's file name. */
  name: string;
  /** The whole file; called once, when the merge reaches this source. */
  read: () => Promise<Uint8Array>;
}

/** A source that could not be read or loaded; its message names the file and says why. */
export class MergeSourceError extends Error {
  readonly fileName: string;

  constructor(fileName: string, reason: string, cause: unknown) {
    super(`"${fileName}" ${reason}.`, { cause });
    this.name = 'MergeSourceError';
    this.fileName = fileName;
  }
}

/** The target page of a page-size option; "Scale to First Page" needs the first page's size. */
export function targetSize(normalizeSize: string, firstPage: PageSize | null): PageSize {
  if (normalizeSize === 'Fit to Letter') return LETTER;
  if (normalizeSize === 'Scale to First Page' && firstPage) return firstPage;
  return A4;
}

export interface Placement {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A page of the given size scaled (up or down) to fit the target, centred. */
export function fitCentred([width, height]: PageSize, [targetWidth, targetHeight]: PageSize): Placement {
  const scale = Math.min(targetWidth / width, targetHeight / height);
  return {
    x: (targetWidth - width * scale) / 2,
    y: (targetHeight - height * scale) / 2,
    width: width * scale,
    height: height * scale,
  };
}

// pdf-lib writes a literal string's text as it is: "(" , ")" and "\" must be
// escaped by hand, and anything beyond printable ASCII goes as UTF-16BE.
export function outlineTitle(text: string) {
  if (/^[\x20-\x7e]*$/.test(text)) return PDFString.of(text.replace(/[\\()]/g, '\\$&'));
  return PDFHexString.fromText(text);
}

/**
 * The page as the embedding sees it: without its annotations and actions. The
 * library copies every reference of what it embeds, and a link would bring the
 * page it leads to into the file as a hidden copy; a drawing shows neither.
 */
function drawingOnly(page: PDFPage): PDFPage {
  const leaf = page.node.clone();
  for (const key of ['Annots', 'AA', 'B']) leaf.delete(PDFName.of(key));
  return PDFPage.of(leaf, page.ref, page.doc);
}

/** Places every page of `source` at the end of `output`; returns the pages placed. */
async function placePages(
  output: PDFDocument,
  source: PDFDocument,
  normalizeSize: string,
  firstPage: { size: PageSize | null },
): Promise<PDFPage[]> {
  const indices = source.getPageIndices();
  if (normalizeSize === ORIGINAL_SIZES) {
    const copies = await copySourcePages(output, source, indices);
    return copies.map((copy) => output.addPage(copy));
  }
  // Embedded with the whole media box, so a box that does not start at 0,0
  // still draws its content, not an offset slice of it. A page without
  // content (legal: a blank page) has nothing to embed and is placed blank.
  const sourcePages = source.getPages();
  const drawn = sourcePages.filter((page) => page.node.Contents() !== undefined);
  const boxes = drawn.map((page) => {
    const box = page.getMediaBox();
    return { left: box.x, bottom: box.y, right: box.x + box.width, top: box.y + box.height };
  });
  const embedded = new Map((await output.embedPages(drawn.map(drawingOnly), boxes)).map((drawing, i) => [drawn[i], drawing]));
  return sourcePages.map((sourcePage) => {
    const drawing = embedded.get(sourcePage);
    const { width, height } = drawing ?? sourcePage.getMediaBox();
    firstPage.size ??= [width, height];
    const target = targetSize(normalizeSize, firstPage.size);
    const page = output.addPage(target);
    if (drawing) page.drawPage(drawing, fitCentred([width, height], target));
    return page;
  });
}

interface OutlineEntry {
  title: string;
  page: PDFRef;
}

function writeOutline(output: PDFDocument, rootRef: PDFRef, entries: OutlineEntry[]): void {
  const { context } = output;
  const refs = entries.map(() => context.nextRef());
  entries.forEach((entry, i) => {
    const item = context.obj({});
    item.set(PDFName.of('Title'), outlineTitle(entry.title));
    item.set(PDFName.of('Parent'), rootRef);
    item.set(PDFName.of('Dest'), context.obj([entry.page, PDFName.of('XYZ'), null, null, null]));
    if (i > 0) item.set(PDFName.of('Prev'), refs[i - 1]);
    if (i < refs.length - 1) item.set(PDFName.of('Next'), refs[i + 1]);
    context.assign(refs[i], item);
  });
  const root = context.obj({});
  root.set(PDFName.of('Type'), PDFName.of('Outlines'));
  root.set(PDFName.of('First'), refs[0]);
  root.set(PDFName.of('Last'), refs[refs.length - 1]);
  root.set(PDFName.of('Count'), PDFNumber.of(refs.length));
  context.assign(rootRef, root);
  output.catalog.set(PDFName.of('Outlines'), rootRef);
}

/**
 * The merged document's bytes. Sources are read, loaded and placed strictly in
 * order; the first failure (unreadable, not a PDF, encrypted) rejects the whole
 * merge.
 */
export async function mergePdfs(
  sources: MergeSource[],
  { addBookmarks, addBlankPages, normalizeSize }: Omit<MergeConfig, 'discardOriginals'>,
): Promise<Uint8Array> {
  const output = await PDFDocument.create();
  // Reserved first so the root's number comes before every page's.
  const outlineRoot = addBookmarks ? output.context.nextRef() : null;
  const outline: OutlineEntry[] = [];
  const firstPage: { size: PageSize | null } = { size: null };

  for (const { name, read } of sources) {
    let source: PDFDocument;
    try {
      source = await loadSourcePdf(await read());
    } catch (error) {
      throw new MergeSourceError(name, loadFailureReason(error), error);
    }
    const placed = await placePages(output, source, normalizeSize, firstPage);
    if (addBlankPages && placed.length % 2 === 1) output.addPage(BLANK_PAGE);
    if (addBookmarks && placed.length > 0) outline.push({ title: name, page: placed[0].ref });
  }

  if (outlineRoot && outline.length > 0) writeOutline(output, outlineRoot, outline);
  output.setCreator(BRAND);
  output.setProducer(BRAND);
  // Embedding copies each page whole before it draws the copy's content into a
  // form: once the forms are made, those copies are reached by nothing.
  if (normalizeSize !== ORIGINAL_SIZES) {
    await output.flush();
    dropUnreachable(output.context);
  }
  return output.save(SAVE_WITHOUT_PAUSES);
}
