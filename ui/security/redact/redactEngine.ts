// Redaction: what lies under a box (text, shapes, images, annotations, form
// fields) leaves the file, and the rest of the page stays as it was. A page
// whose drawing cannot be taken apart soundly is replaced by a picture of it
// as it is shown, with the boxes burned in. Annotations wholly outside the
// boxes stay live, and whatever only redacted pages drew leaves resources
// other pages share. Boxes are drawn on page frames 600 units wide and 848.4
// tall, in which the page picture is fitted and centred; each box lands where
// it lies on the picture.
import {
  concatTransformationMatrix,
  drawObject,
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFName,
  PDFNumber,
  PDFRef,
  popGraphicsState,
  pushGraphicsState,
  StandardFonts,
  type PDFContext,
  type PDFFont,
  type PDFObject,
  type PDFPage,
} from 'pdf-lib';
import type { PDFDocumentProxy, PDFPageProxy } from 'pdfjs-dist';
import { hexColor } from '../../shared/colors';
import { appendedUpdate } from '../../shared/appendedUpdate';
import { saveCompactly } from '../../shared/compactSave';
import { loadSourcePdf, SAVE_WITHOUT_PAUSES } from '../../shared/pageCopy';
import { dropUnreachable } from '../../shared/unreachableObjects';
import { JPEG_QUALITY, type DrawingSurfaces } from '../../shared/pageImage';
import { shownPage } from '../../shared/shownPage';
import { ContentRedactor, readPageContent, Unsupported, withXObjects } from './contentRedaction';
import { cleanStrings, coveredWords } from './coveredWords';
import { ContentName, writeContent, type Operation } from './contentStream';
import { overlaps, type PageRect } from './geometry';
import { drawnResources, imageResolution, pruneSharedResources, reachableFrom } from './pageResources';

export interface RedactConfig {
  fillColor: string;
  overlayText: string;
}

export interface RedactBox {
  id: string;
  pageIndex: number;
  /** Top-left corner and size, in frame units. */
  x: number;
  y: number;
  width: number;
  height: number;
  config: RedactConfig;
}

declare module '../../shared/events' {
  interface BusEvents {
    'redact-config-change': RedactConfig;
    'start-redact-pdf': RedactConfig;
    /** After a run: what else was taken out of the file for holding covered words (null: nothing). */
    'redact-cleaned': string | null;
  }
}

/** The redacted file, and the strings taken out of it elsewhere for holding covered words, as counts of each kind. */
export interface RedactResult {
  pdf: Uint8Array;
  cleaned: Array<[string, number]>;
}

export const initialRedactConfig = (): RedactConfig => ({ fillColor: '#000000', overlayText: '' });

export const FRAME_WIDTH = 600;
export const FRAME_HEIGHT = 600 * 1.414;
/** A drag must be longer than this in both directions to make a box. */
export const MIN_BOX_SIZE = 10;

/** How the page picture sits in the frame: frame units per shown point, and the centring margins. */
export function pictureFit(shownWidth: number, shownHeight: number) {
  const scale = Math.min(FRAME_WIDTH / shownWidth, FRAME_HEIGHT / shownHeight);
  return { scale, left: (FRAME_WIDTH - shownWidth * scale) / 2, top: (FRAME_HEIGHT - shownHeight * scale) / 2 };
}

type Fit = ReturnType<typeof pictureFit>;
type BoxArea = Pick<RedactBox, 'x' | 'y' | 'width' | 'height'>;

/** The box on the shown page, in points from its top-left corner. */
export function boxOnShownPage(fit: Fit, box: BoxArea) {
  return { x: (box.x - fit.left) / fit.scale, y: (box.y - fit.top) / fit.scale, width: box.width / fit.scale, height: box.height / fit.scale };
}

/**
 * The overlay text's size and baseline start on the shown page (points from
 * its top-left corner), centred in the box by an estimate of its width.
 */
export function overlayPlacement(fit: Fit, box: BoxArea, text: string) {
  const rect = boxOnShownPage(fit, box);
  const size = Math.min(16, rect.height * 0.5);
  const estimated = size * 0.6 * text.length;
  return { x: rect.x + rect.width / 2 - estimated / 2, y: rect.y + rect.height / 2 + size / 3, size };
}

/** White boxes get black text, the others white. */
export const textIsBlack = (fillColor: string) => fillColor.toLowerCase() === '#ffffff';

/** Page pictures are drawn at no less than print resolution, and at the page's own image resolution when that is higher. */
export const PICTURE_DPI = 300;
const MAX_PICTURE_DPI = 600;
/** About 40 million pixels (A4 at 600 dpi is 35 million): beyond that the picture's resolution comes down. */
const MAX_PICTURE_PIXELS = 40e6;

/** The resolution a page's picture is drawn at, for a page of w by h points whose images reach `imageDpi`. */
export function pictureDpi(width: number, height: number, imageDpi: number): number {
  const wanted = Math.min(MAX_PICTURE_DPI, Math.max(PICTURE_DPI, Math.ceil(imageDpi)));
  const fitting = 72 * Math.sqrt(MAX_PICTURE_PIXELS / (width * height));
  return Math.min(wanted, fitting);
}

/** Where page pictures are drawn: PDF.js and canvases, the page's own or Node's in tests. */
export interface RedactEnvironment<C = unknown> {
  open(bytes: Uint8Array): Promise<PDFDocumentProxy>;
  surfaces: DrawingSurfaces<C>;
}

const cssColor = (text: string) => {
  const { red, green, blue } = hexColor(text) as { red: number; green: number; blue: number };
  return `rgb(${Math.round(red * 255)}, ${Math.round(green * 255)}, ${Math.round(blue * 255)})`;
};

/** The page as the preview shows it, with its boxes and their texts burned in, as a JPEG. */
async function pagePicture<C>(page: PDFPageProxy, boxes: RedactBox[], dpi: number, env: RedactEnvironment<C>) {
  const shown = page.getViewport({ scale: 1 });
  const fit = pictureFit(shown.width, shown.height);
  const scale = dpi / 72;
  const viewport = page.getViewport({ scale });
  const surface = env.surfaces.create(Math.ceil(viewport.width), Math.ceil(viewport.height));
  if (!surface) throw new Error('No drawing surface for the page picture');
  const { canvas, context } = surface;
  await page.render({ canvas: canvas as unknown as HTMLCanvasElement, canvasContext: context, viewport }).promise;
  page.cleanup();
  for (const box of boxes) {
    const rect = boxOnShownPage(fit, box);
    context.fillStyle = cssColor(box.config.fillColor);
    context.fillRect(rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale);
    const text = box.config.overlayText;
    if (text === '') continue;
    const at = overlayPlacement(fit, box, text);
    context.fillStyle = textIsBlack(box.config.fillColor) ? '#000000' : '#ffffff';
    context.font = `${at.size * scale}px Helvetica, Arial, sans-serif`;
    context.textBaseline = 'alphabetic';
    context.fillText(text, at.x * scale, at.y * scale);
  }
  // The picture's corners in the page's own space: the shown page's bottom-left, bottom-right and top-left.
  const [x0, y0] = viewport.convertToPdfPoint(0, viewport.height);
  const [x1, y1] = viewport.convertToPdfPoint(viewport.width, viewport.height);
  const [x2, y2] = viewport.convertToPdfPoint(0, 0);
  const placement = [x1 - x0, y1 - y0, x2 - x0, y2 - y0, x0, y0] as const;
  // JPEG: the platform encodes it, and the writing library embeds it as it is (a PNG it would decode and pack again).
  return { jpeg: await env.surfaces.encode(canvas, 'image/jpeg', JPEG_QUALITY), placement };
}

/**
 * Each box as a rectangle in the page's own space (the page shown by its crop
 * box and turn), cut to the shown page. A box wholly off its page is refused:
 * it would cover nothing, and the run would report success.
 */
export function boxesOnPage(page: PDFPage, boxes: BoxArea[]): PageRect[] {
  const shown = shownPage(page);
  const fit = pictureFit(shown.width, shown.height);
  return boxes.map((box) => {
    const rect = boxOnShownPage(fit, box);
    const [left, top] = [Math.max(rect.x, 0), Math.max(rect.y, 0)];
    const [right, bottom] = [Math.min(rect.x + rect.width, shown.width), Math.min(rect.y + rect.height, shown.height)];
    if (right <= left || bottom <= top) throw new Error('A redaction box lies outside its page');
    const corners = [shown.toPage(left, shown.height - top), shown.toPage(right, shown.height - bottom)];
    return {
      left: Math.min(...corners.map((c) => c.x)),
      right: Math.max(...corners.map((c) => c.x)),
      bottom: Math.min(...corners.map((c) => c.y)),
      top: Math.max(...corners.map((c) => c.y)),
    };
  });
}

const annotRect = (annot: PDFDict): PageRect | null => {
  const values = annot.lookupMaybe(PDFName.of('Rect'), PDFArray)?.asArray().map((item) => (item instanceof PDFNumber ? item.asNumber() : NaN));
  if (!values || values.length !== 4 || values.some(Number.isNaN)) return null;
  return { left: Math.min(values[0], values[2]), right: Math.max(values[0], values[2]), bottom: Math.min(values[1], values[3]), top: Math.max(values[1], values[3]) };
};

/**
 * The page's annotations split into those wholly outside every box, which stay,
 * and the others, which go (a popup goes with its parent; one without a usable
 * rectangle goes).
 */
function splitAnnotations(doc: PDFDocument, page: PDFPage, rects: PageRect[]) {
  const { context } = doc;
  const refs = page.node.lookupMaybe(PDFName.of('Annots'), PDFArray)?.asArray() ?? [];
  const outside = (ref: PDFObject): boolean => {
    const annot = context.lookupMaybe(ref, PDFDict);
    if (!annot) return false;
    const parent = annot.get(PDFName.of('Parent'));
    if (annot.get(PDFName.of('Subtype')) === PDFName.of('Popup') && parent instanceof PDFRef) return outside(parent);
    const rect = annotRect(annot);
    return rect !== null && !rects.some((box) => overlaps(box, rect));
  };
  const kept: PDFRef[] = [];
  const gone: PDFRef[] = [];
  for (const ref of refs) if (ref instanceof PDFRef) (outside(ref) ? kept : gone).push(ref);
  return { kept, gone };
}

/** What a page keeps when it becomes a picture: its place in the tree and its geometry. */
const KEPT_KEYS = new Set(['Type', 'Parent', 'MediaBox', 'CropBox', 'BleedBox', 'TrimBox', 'ArtBox', 'Rotate', 'UserUnit', 'Tabs', 'Trans', 'Dur']);
const INHERITED_KEYS = ['MediaBox', 'CropBox', 'Rotate'];

const removeRef = (array: PDFArray | undefined, ref: PDFRef) => {
  if (!array) return;
  for (let i = array.size() - 1; i >= 0; i--) if (array.get(i) === ref) array.remove(i);
};

/**
 * Takes a widget out of the form: from its field's kids, and a field left with
 * no kids from its own parent or the form's list, up the tree. Returns the
 * fields that went.
 */
function detachWidget(context: PDFContext, acroForm: PDFDict | undefined, widget: PDFRef): PDFRef[] {
  const gone: PDFRef[] = [];
  let child = widget;
  for (;;) {
    const parent = context.lookupMaybe(child, PDFDict)?.get(PDFName.of('Parent'));
    if (!(parent instanceof PDFRef)) {
      removeRef(acroForm?.lookupMaybe(PDFName.of('Fields'), PDFArray), child);
      removeRef(acroForm?.lookupMaybe(PDFName.of('CO'), PDFArray), child);
      return gone;
    }
    const kids = context.lookupMaybe(parent, PDFDict)?.lookupMaybe(PDFName.of('Kids'), PDFArray);
    removeRef(kids, child);
    if (kids && kids.size() > 0) return gone;
    gone.push(parent);
    removeRef(acroForm?.lookupMaybe(PDFName.of('CO'), PDFArray), parent);
    child = parent;
  }
}

/** Takes the annotations under a box off the page, with their form fields; the others stay. */
function removeAnnotations(doc: PDFDocument, page: PDFPage, annotations: { kept: PDFRef[]; gone: PDFRef[] }) {
  const { context } = doc;
  const acroForm = doc.catalog.lookupMaybe(PDFName.of('AcroForm'), PDFDict);
  const blanked: PDFRef[] = [];
  for (const annot of annotations.gone) {
    if (context.lookupMaybe(annot, PDFDict)?.get(PDFName.of('Subtype')) === PDFName.of('Widget')) blanked.push(...detachWidget(context, acroForm, annot));
    blanked.push(annot);
  }
  // Whatever else still points at them (the structure tree, popups, replies) finds an empty dictionary.
  for (const ref of blanked) context.assign(ref, context.obj({}));
  if (annotations.kept.length > 0) page.node.set(PDFName.of('Annots'), context.obj(annotations.kept));
  else page.node.delete(PDFName.of('Annots'));
}

/** Replaces what the page draws by the picture. */
function replaceByPicture(doc: PDFDocument, page: PDFPage, annotations: { kept: PDFRef[]; gone: PDFRef[] }, picture: PDFRef, placement: readonly number[]) {
  const { node } = page;
  const { context } = doc;
  const inherited = INHERITED_KEYS.map((key) => [key, node.getInheritableAttribute(PDFName.of(key))] as const);
  removeAnnotations(doc, page, annotations);
  for (const key of node.keys()) if (!KEPT_KEYS.has(key.asString().slice(1))) node.delete(key);
  for (const [key, value] of inherited) if (value && !node.has(PDFName.of(key))) node.set(PDFName.of(key), value);
  if (annotations.kept.length > 0) node.set(PDFName.of('Annots'), context.obj(annotations.kept));
  node.set(PDFName.of('Resources'), context.obj({ XObject: { Page: picture } }));
  const content = context.contentStream([
    pushGraphicsState(),
    concatTransformationMatrix(...(placement as [number, number, number, number, number, number])),
    drawObject('Page'),
    popGraphicsState(),
  ]);
  node.set(PDFName.of('Contents'), context.register(content));
}

const OVERLAY_FONT = 'KvRedactFont';

/** The boxes and their texts drawn over the page in its own space, the texts upright as the page is shown. */
function boxOperations(page: PDFPage, boxes: RedactBox[], rects: PageRect[], font: PDFFont | null): Operation[] {
  const shown = shownPage(page);
  const fit = pictureFit(shown.width, shown.height);
  const colour = (text: string) => {
    const { red, green, blue } = hexColor(text) as { red: number; green: number; blue: number };
    return { operator: 'rg', operands: [red, green, blue] };
  };
  const turn = (shown.turn * Math.PI) / 180;
  const operations: Operation[] = [];
  boxes.forEach((box, i) => {
    const rect = rects[i];
    operations.push({ operator: 'q', operands: [] }, colour(box.config.fillColor));
    operations.push({ operator: 're', operands: [rect.left, rect.bottom, rect.right - rect.left, rect.top - rect.bottom] }, { operator: 'f', operands: [] });
    const text = box.config.overlayText;
    if (text !== '' && font) {
      const at = overlayPlacement(fit, box, text);
      const start = shown.toPage(at.x, shown.height - at.y);
      operations.push(
        { operator: 'BT', operands: [] },
        { operator: 'Tf', operands: [new ContentName(OVERLAY_FONT), at.size] },
        colour(textIsBlack(box.config.fillColor) ? '#000000' : '#ffffff'),
        { operator: 'Tm', operands: [Math.cos(turn), Math.sin(turn), -Math.sin(turn), Math.cos(turn), start.x, start.y] },
        { operator: 'Tj', operands: [{ bytes: font.encodeText(text).asBytes() }] },
        { operator: 'ET', operands: [] },
      );
    }
    operations.push({ operator: 'Q', operands: [] });
  });
  return operations;
}

/**
 * Takes out of the page's own drawing only what lies under its boxes and draws
 * the boxes over the rest. Throws Unsupported, leaving the page as it was,
 * when that cannot be done soundly.
 */
function redactByContent(doc: PDFDocument, page: PDFPage, boxes: RedactBox[], rects: PageRect[], annotations: { kept: PDFRef[]; gone: PDFRef[] }, font: PDFFont | null) {
  const { context } = doc;
  const { node } = page;
  const resources = node.Resources();
  const result = new ContentRedactor(context, rects).redact(readPageContent(context, node), resources);
  const own = withXObjects(context, resources, result);
  if (font) {
    const fonts = own.lookupMaybe(PDFName.of('Font'), PDFDict)?.clone(context) ?? context.obj({});
    fonts.set(PDFName.of(OVERLAY_FONT), font.ref);
    own.set(PDFName.of('Font'), fonts);
  }
  const operations = [{ operator: 'q', operands: [] }, ...result.operations, { operator: 'Q', operands: [] }, ...boxOperations(page, boxes, rects, font)];
  node.set(PDFName.of('Resources'), own);
  node.set(PDFName.of('Contents'), context.register(context.flateStream(writeContent(operations))));
  // Thumbnails and private data show the page as it was.
  for (const key of ['Thumb', 'PieceInfo', 'Metadata']) node.delete(PDFName.of(key));
  removeAnnotations(doc, page, annotations);
}

const HIDDEN = 2;

/** Sets or clears the hidden flag of annotations, so a page picture leaves out the ones that stay live. */
function setHidden(context: PDFContext, refs: PDFRef[], hidden: boolean, flags = new Map<PDFRef, PDFObject | undefined>()) {
  for (const ref of refs) {
    const annot = context.lookupMaybe(ref, PDFDict);
    if (!annot) continue;
    if (hidden) {
      const old = annot.get(PDFName.of('F'));
      flags.set(ref, old);
      annot.set(PDFName.of('F'), PDFNumber.of((old instanceof PDFNumber ? old.asNumber() : 0) | HIDDEN));
    } else {
      const old = flags.get(ref);
      if (old) annot.set(PDFName.of('F'), old);
      else annot.delete(PDFName.of('F'));
    }
  }
  return flags;
}

/**
 * The source with what lies under the boxes taken out of their pages and the
 * boxes drawn over them (a page that cannot be taken apart becomes its
 * picture, boxes burned in); annotations wholly outside the boxes stay live,
 * other pages stay as they are, and nothing only the redacted pages drew stays
 * in the file. A box on a page that does not exist is skipped. An overlay text
 * that the tool's font (Helvetica, WinAnsi) cannot write is refused.
 */
export async function redactPdf<C>(source: Uint8Array, boxes: RedactBox[], env: RedactEnvironment<C>): Promise<Uint8Array> {
  return (await redactWithReport(source, boxes, env)).pdf;
}

type WordPlans = Array<{ pageIndex: number; rects: PageRect[] }>;

/** The words the boxes cover on their pages, as the rendering library reads the text of `shown`. */
async function wordsOn(shown: PDFDocumentProxy, plans: WordPlans) {
  const words = new Set<string>();
  for (const { pageIndex, rects } of plans) {
    const page = await shown.getPage(pageIndex + 1);
    for (const word of await coveredWords(page, rects)) words.add(word);
    page.cleanup();
  }
  return words;
}

/** As wordsOn, of the source. */
async function wordsUnder<C>(source: Uint8Array, plans: WordPlans, env: RedactEnvironment<C>) {
  const shown = await env.open(source.slice());
  try {
    return await wordsOn(shown, plans);
  } finally {
    await shown.loadingTask.destroy();
  }
}

/**
 * As redactPdf, and what covered words the rest of the file held is taken out
 * too (see cleanStrings), reported with the file.
 */
export async function redactWithReport<C>(source: Uint8Array, boxes: RedactBox[], env: RedactEnvironment<C>): Promise<RedactResult> {
  const doc = await loadSourcePdf(source);
  const { context } = doc;
  doc.setCreator('Brannock');
  doc.setProducer('Brannock');
  // A document of its own, so the check leaves no font behind in the output.
  const helvetica = await (await PDFDocument.create()).embedFont(StandardFonts.Helvetica);
  for (const box of boxes) if (box.config.overlayText !== '') helvetica.encodeText(box.config.overlayText);

  const pages = doc.getPages();
  const byPage = new Map<number, RedactBox[]>();
  for (const box of boxes) if (pages[box.pageIndex]) byPage.set(box.pageIndex, [...(byPage.get(box.pageIndex) ?? []), box]);
  const plans = [...byPage].map(([pageIndex, onPage]) => {
    const page = pages[pageIndex];
    const rects = boxesOnPage(page, onPage);
    const annotations = splitAnnotations(doc, page, rects);
    const drawn = [page.node.get(PDFName.of('Contents')), ...drawnResources(context, page.node), ...annotations.gone];
    return { pageIndex, onPage, page, rects, annotations, drawn };
  });
  if (plans.length === 0) return { pdf: await saveCompactly(doc), cleaned: [] };

  // What the redacted pages drew, to be taken out of resources other pages share without drawing it.
  const doomed = reachableFrom(context, plans.flatMap((plan) => plan.drawn));
  const overlayFont = boxes.some((box) => box.config.overlayText !== '') ? await doc.embedFont(StandardFonts.Helvetica) : null;
  const pictured = plans.filter((plan) => {
    try {
      redactByContent(doc, plan.page, plan.onPage, plan.rects, plan.annotations, overlayFont);
      return false;
    } catch (error) {
      if (!(error instanceof Unsupported)) throw error;
      console.info(`Redact: page ${plan.pageIndex + 1} is saved as a picture (${error.message}).`);
      return true;
    }
  });
  let words: Set<string>;
  if (pictured.length > 0) {
    const kept = pictured.flatMap((plan) => plan.annotations.kept);
    const flags = setHidden(context, kept, true);
    // The source stays the loaded document's to read from: the drawing library is handed a copy of its own.
    const update = kept.length > 0 ? appendedUpdate(source, context, kept) : source.slice();
    const shownBytes = update ?? (await doc.save({ ...SAVE_WITHOUT_PAUSES, useObjectStreams: false }));
    setHidden(context, kept, false, flags);
    const shown = await env.open(shownBytes);
    try {
      // The source with only flags of links added holds the source's text: opened once, for the words and the pictures.
      words = update ? await wordsOn(shown, plans) : await wordsUnder(source, plans, env);
      for (const { pageIndex, onPage, page, annotations } of pictured) {
        const view = shownPage(page);
        const dpi = pictureDpi(view.width, view.height, imageResolution(context, page.node));
        const { jpeg, placement } = await pagePicture(await shown.getPage(pageIndex + 1), onPage, dpi, env);
        const picture = await doc.embedJpg(jpeg);
        await picture.embed();
        replaceByPicture(doc, page, annotations, picture.ref, placement);
      }
    } finally {
      await shown.loadingTask.destroy();
    }
  } else words = await wordsUnder(source, plans, env);
  await pruneSharedResources(doc, doomed, plans.map((plan) => plan.page.node));
  // Before dropping what nothing reaches: what the cleaning lets go (appearances, metadata) goes too.
  const cleaned = cleanStrings(doc, words);
  dropUnreachable(context);
  const pdf = await saveCompactly(doc);
  return { pdf, cleaned: [...cleaned] };
}
