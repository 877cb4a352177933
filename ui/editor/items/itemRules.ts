// How page items are made and restyled: the new text, image, shape and page
// number, the style patches of the palette and what one Delete press removes.
// Plain functions over the edit store's values; the page editor calls them.
import type { PageData, ShapeType, UserImage, UserShape, UserText } from '../model/editStore';
import type { PageSelection } from '../model/pageFrame';
import type { TextOverlay } from '../model/pageGeometry';
import type { RunFont } from '../model/runFont';
import type { ItemBox } from './geometry';
import type { TextAlign, TextStylePatch } from './editorEvents';

export interface PageSize {
  width: number;
  height: number;
}

const ACCENT = '#b12a27';

/** The box "+ Add Text" opens in the middle of the page, as an edit field. */
export function newSampleText(id: number, page: PageSize): UserText {
  return {
    id,
    text: 'Sample Text',
    x: page.width ? page.width / 2 - 90 : 200,
    y: page.height ? page.height / 2 - 24 : 300,
    width: 180,
    height: 48,
    rotation: 0,
    isEditing: true,
    fontSize: 14,
    fontFamily: 'sans-serif',
    color: '#000000',
  };
}

/**
 * A text in the place of a run of original text (an overlay built at `scale`),
 * in page units: a little larger than the run, never narrower than its line,
 * the same at every zoom.
 */
export function textOverOriginal(
  overlay: TextOverlay,
  fields: Pick<UserText, 'id' | 'color' | 'isEditing' | 'isCoveringOriginal'>,
  scale = 1,
  font: RunFont = { fontFamily: overlay.fontFamily },
): UserText {
  const { lineWidth, ...look } = font;
  const size = overlay.fontSize / scale;
  // Room around the words, as a share of their size.
  const pad = size / 10;
  const width = Math.max(overlay.width / scale + 1.6 * size, (lineWidth ?? 0) / scale + 0.8 * size, 6 * size);
  const height = Math.max(overlay.height / scale, 1.2 * size) + 2 * pad;
  return {
    text: overlay.str,
    x: Math.max(0, overlay.left / scale - pad),
    y: Math.max(0, overlay.top / scale - pad),
    width,
    height,
    rotation: 0,
    fontSize: size,
    ...look,
    ...fields,
  };
}

export const IMAGE_FIT = 300;

/** An image's size on the page: its own, or shrunk to fit 300 x 300 with its aspect kept. */
export function fitImage(width: number, height: number): { width: number; height: number } {
  if (width <= IMAGE_FIT && height <= IMAGE_FIT) return { width, height };
  return width > height
    ? { width: IMAGE_FIT, height: (height / width) * IMAGE_FIT }
    : { width: (width / height) * IMAGE_FIT, height: IMAGE_FIT };
}

export function newImage(id: number, src: string, natural: { width: number; height: number }, page: PageSize): UserImage {
  const { width, height } = fitImage(natural.width, natural.height);
  return {
    id,
    src,
    x: page.width ? page.width / 2 - width / 2 : 200,
    y: page.height ? page.height / 2 - height / 2 : 300,
    width,
    height,
    rotation: 0,
    opacity: 1,
  };
}

export const newShape = (id: number, type: ShapeType, box: ItemBox): UserShape => ({
  id,
  type,
  ...box,
  rotation: 0,
  strokeWidth: 2,
  strokeColor: ACCENT,
  fillColor: 'transparent',
});

const ROMAN: [number, string][] = [
  [1000, 'M'], [900, 'CM'], [500, 'D'], [400, 'CD'], [100, 'C'], [90, 'XC'],
  [50, 'L'], [40, 'XL'], [10, 'X'], [9, 'IX'], [5, 'V'], [4, 'IV'], [1, 'I'],
];

/** Lower-case Roman numerals, built greedily from the largest value down. */
export function toRoman(n: number): string {
  let rest = n;
  let out = '';
  for (const [value, letters] of ROMAN) {
    for (; rest >= value; rest -= value) out += letters;
  }
  return out.toLowerCase();
}

export function pageNumberText(format: string, pageNumber: number, pageCount: number): string {
  if (format === 'Page 1 of 10') return `Page ${pageNumber} of ${pageCount}`;
  if (format === 'i, ii, iii...') return toRoman(pageNumber);
  return String(pageNumber);
}

const NUMBER_BOX = { width: 150, height: 30 };
const NUMBER_MARGIN = 30;

/** Top-left corner and alignment of a page number's box on a W x H page box. */
export function pageNumberPlacement(position: string, page: PageSize): { x: number; y: number; textAlign: TextAlign } {
  const { width: W, height: H } = page;
  const x = { left: NUMBER_MARGIN, center: W / 2 - NUMBER_BOX.width / 2, right: W - NUMBER_BOX.width - NUMBER_MARGIN };
  const top = NUMBER_MARGIN;
  const bottom = H - NUMBER_BOX.height - NUMBER_MARGIN;
  switch (position) {
    case 'Top Left': return { x: x.left, y: top, textAlign: 'left' };
    case 'Top Center': return { x: x.center, y: top, textAlign: 'center' };
    case 'Top Right': return { x: x.right, y: top, textAlign: 'right' };
    case 'Bottom Left': return { x: x.left, y: bottom, textAlign: 'left' };
    case 'Bottom Center': return { x: x.center, y: bottom, textAlign: 'center' };
    case 'Bottom Right': return { x: x.right, y: bottom, textAlign: 'right' };
  }
  // An unknown position sits at the bottom centre; its words still choose the alignment.
  const textAlign = position.includes('Center') ? 'center' : position.includes('Right') ? 'right' : 'left';
  return { x: x.center, y: bottom, textAlign };
}

export function newPageNumber(
  now: number,
  pageNumber: number,
  pageCount: number,
  request: { position: string; format: string },
  page: PageSize,
): UserText {
  return {
    id: now + pageNumber,
    text: pageNumberText(request.format, pageNumber, pageCount),
    ...pageNumberPlacement(request.position, page),
    ...NUMBER_BOX,
    rotation: 0,
    isEditing: false,
    fontSize: 12,
    fontFamily: 'sans-serif',
    color: '#000000',
    backgroundColor: 'transparent',
  };
}

/** One text after a palette patch; toggles and alignments read the text as it was, on a page in page units. */
export function applyTextStyle(text: UserText, patch: TextStylePatch, page: PageSize): UserText {
  const next: Record<string, unknown> = { ...text };
  for (const [key, value] of Object.entries(patch)) {
    switch (key) {
      // The toggles act on the text and are never stored on it.
      case 'toggleBold':
        if (value === true) next.fontWeight = text.fontWeight === 700 ? 400 : 700;
        break;
      case 'toggleItalic':
        if (value === true) next.fontStyle = text.fontStyle === 'italic' ? 'normal' : 'italic';
        break;
      case 'toggleUnderline':
        if (value === true) next.textDecoration = text.textDecoration === 'underline' ? 'none' : 'underline';
        break;
      case 'objectAlignHorizontal':
        if (value === 'left') next.x = 0;
        else if (value === 'center') next.x = (page.width - text.width) / 2;
        else if (value === 'right') next.x = page.width - text.width;
        break;
      case 'objectAlignVertical':
        if (value === 'top') next.y = 0;
        else if (value === 'middle') next.y = (page.height - text.height) / 2;
        else if (value === 'bottom') next.y = page.height - text.height;
        break;
      default:
        next[key] = value;
    }
  }
  return next as unknown as UserText;
}

/** Copies a patch onto the listed items; the others keep their identity, and so does a list with none of them. */
export function patchItems<T extends { id: number }>(items: readonly T[], ids: readonly number[], patch: NoInfer<Partial<T>>): readonly T[] {
  if (!items.some((item) => ids.includes(item.id))) return items;
  return items.map((item) => (ids.includes(item.id) ? { ...item, ...patch } : item));
}

export type DeleteStep =
  | { list: 'selectedTextIds' | 'selectedImageIds' | 'selectedShapeIds'; update: (page: PageData) => PageData }
  | { list: 'selectedOverlayIds' };

const without = <T extends { id: number }>(items: readonly T[], ids: readonly number[]) =>
  items.some((i) => ids.includes(i.id)) ? items.filter((i) => !ids.includes(i.id)) : items;

/** What one Delete press does: the first kind with a selection, texts before images, shapes and overlays. */
export function deleteStep(selection: PageSelection): DeleteStep | null {
  const { selectedTextIds: texts, selectedImageIds: images, selectedShapeIds: shapes } = selection;
  // A list left as it was leaves the page as it was: nothing is recorded.
  const drop = <K extends 'userTexts' | 'userImages' | 'userShapes'>(key: K, ids: readonly number[]) => (p: PageData): PageData => {
    const kept = without(p[key] as readonly { id: number }[], ids);
    return kept === p[key] ? p : { ...p, [key]: kept };
  };
  if (texts.length) return { list: 'selectedTextIds', update: drop('userTexts', texts) };
  if (images.length) return { list: 'selectedImageIds', update: drop('userImages', images) };
  if (shapes.length) return { list: 'selectedShapeIds', update: drop('userShapes', shapes) };
  if (selection.selectedOverlayIds.length) return { list: 'selectedOverlayIds' };
  return null;
}

/** An edited text left empty or blank becomes "Sample Text"; anything else is kept as typed. */
export const finishedText = (text: string) => (text.trim() === '' ? 'Sample Text' : text);
