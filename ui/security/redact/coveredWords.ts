// The words a redaction covers, and the strings elsewhere in the file that
// would still tell them: outline titles, alternate and replacement texts,
// annotation texts, scripts, form values, document information and XMP
// metadata. A user redacts a word to take it out of the file, not only out
// of the page's drawing.
import { PDFArray, PDFDict, PDFHexString, PDFName, PDFRawStream, PDFRef, PDFStream, PDFString, type PDFDocument, type PDFObject } from 'pdf-lib';
import type { PDFPageProxy } from 'pdfjs-dist';
import { decodedString, scanObjectText } from '../../shared/objectText';
import { streamBytes } from '../../shared/streamBytes';
import { unreadObjects } from '../../shared/unreadObjects';
import { overlaps, type PageRect } from './geometry';

const WORD = /[\p{L}\p{N}]+/gu;

/** The words of a text, in lower case. */
export const wordsOf = (text: string): string[] => (text.toLowerCase().match(WORD) ?? []);

interface TextPiece {
  str: string;
  transform: number[];
  width: number;
  height: number;
  hasEOL?: boolean;
}

/**
 * The words on a page that meet a box (a word counts whole when any of its
 * letters does), read from the page's text as the rendering library finds it.
 * Letters are placed by sharing each piece's width among them; their boxes run
 * from 0.3 below the baseline to 0.9 of the size above it, a little more than
 * any glyph the content redaction removes.
 */
export async function coveredWords(page: PDFPageProxy, rects: PageRect[]): Promise<Set<string>> {
  const content = await page.getTextContent();
  const found = new Set<string>();
  let word = '';
  let touched = false;
  let last: { x: number; y: number; size: number } | null = null;
  const end = () => {
    if (word !== '' && touched) found.add(word.toLowerCase());
    word = '';
    touched = false;
  };
  for (const item of content.items as TextPiece[]) {
    if (typeof item.str !== 'string' || item.str === '') {
      if (item.hasEOL) end();
      continue;
    }
    const [a, b, c, d, e, f] = item.transform;
    const along = Math.hypot(a, b) || 1;
    const up = Math.hypot(c, d) || 1;
    const size = item.height || up;
    const letters = [...item.str];
    const step = item.width / letters.length;
    // A piece going on where the last one stopped, on its baseline, goes on with its word.
    if (!last || Math.hypot(e - last.x, f - last.y) > 0.25 * Math.max(size, last.size)) end();
    letters.forEach((letter, i) => {
      if (!/[\p{L}\p{N}]/u.test(letter)) {
        end();
        return;
      }
      word += letter;
      if (touched) return;
      const corners = [i * step, (i + 1) * step].flatMap((x) =>
        [-0.3 * size, 0.9 * size].map((y) => [e + (a / along) * x + (c / up) * y, f + (b / along) * x + (d / up) * y]),
      );
      const xs = corners.map((p) => p[0]);
      const ys = corners.map((p) => p[1]);
      const box = { left: Math.min(...xs), right: Math.max(...xs), bottom: Math.min(...ys), top: Math.max(...ys) };
      if (rects.some((rect) => overlaps(rect, box))) touched = true;
    });
    last = { x: e + (a / along) * item.width, y: f + (b / along) * item.width, size };
    if (item.hasEOL) end();
  }
  end();
  return found;
}

/** What a string is, as the panel names it, from its key and the dictionary that holds it. */
function kindOf(key: string, holder: PDFDict, info: PDFDict | undefined): string {
  if (holder === info) return 'document information entry';
  const kinds: Record<string, string> = {
    Title: 'outline title',
    Alt: 'alternate text',
    ActualText: 'replacement text',
    E: 'abbreviation expansion',
    Contents: 'annotation text',
    JS: 'script',
    V: 'form value',
    DV: 'form value',
    TU: 'field tooltip',
    T: 'title',
    URI: 'link address',
  };
  return kinds[key] ?? 'other text';
}

/** Strings that name things (fields, destinations, the file's identity) rather than say them: blanking them breaks the file. */
const NAMING_KEYS = new Set(['ID', 'D', 'Dest', 'Limits', 'Type', 'S', 'Subtype', 'Filter', 'BaseFont', 'Ordering', 'Registry'].map(PDFName.of));
const [T, JS, V, DV, METADATA, NAMES] = ['T', 'JS', 'V', 'DV', 'Metadata', 'Names'].map(PDFName.of);
const isField = (dict: PDFDict) => dict.has(PDFName.of('FT')) || dict.get(PDFName.of('Subtype')) === PDFName.of('Widget');

/**
 * Blanks every string of the document that holds one of `words` (whole words,
 * in any case), and takes out XMP metadata streams that hold one. A form value
 * blanked loses its drawn appearance too, which would show it. Returns what
 * was cleaned, as counts of each kind.
 */
export function cleanStrings(doc: PDFDocument, words: Set<string>): Map<string, number> {
  const cleaned = new Map<string, number>();
  if (words.size === 0) return cleaned;
  const { context } = doc;
  const info = context.lookupMaybe(context.trailerInfo.Info, PDFDict);
  const holds = (text: string) => wordsOf(text).some((word) => words.has(word));
  const count = (kind: string) => cleaned.set(kind, (cleaned.get(kind) ?? 0) + 1);
  const textOf = (value: PDFObject | undefined) => (value instanceof PDFString || value instanceof PDFHexString ? value.decodeText() : null);
  const streamText = (value: PDFObject | undefined) => {
    const target = value instanceof PDFRef ? context.lookup(value) : value;
    const bytes = target instanceof PDFRawStream ? streamBytes(target) : null;
    return bytes ? new TextDecoder('utf-8', { fatal: false }).decode(bytes) : null;
  };

  // Names are compared as the library's own shared objects: most dictionaries hold no text at all.
  const visitDict = (dict: PDFDict) => {
    for (const [name, value] of dict.entries()) {
      if (NAMING_KEYS.has(name) || (name === T && isField(dict))) continue;
      const text = textOf(value);
      if (text !== null && holds(text)) {
        dict.set(name, PDFString.of(''));
        count(kindOf(name.decodeText(), dict, info));
        if (name === V || name === DV) dropAppearances(dict);
      } else if (name === JS && holds(streamText(value) ?? '')) {
        dict.set(name, PDFString.of(''));
        count('script');
      } else if (name === METADATA && holds(streamText(value) ?? '')) {
        dict.delete(name);
        count('XMP metadata');
      } else if (value instanceof PDFArray) visitArray(value, name);
      else if (value instanceof PDFDict && !(value instanceof PDFStream)) visitDict(value);
    }
  };
  const visitArray = (array: PDFArray, key: PDFName | null) => {
    for (let i = 0; i < array.size(); i++) {
      const item = array.get(i);
      // A name tree's keys name its entries; its values are visited.
      const text = key === NAMES && i % 2 === 0 ? null : textOf(item);
      if (text !== null && holds(text)) {
        array.set(i, PDFString.of(''));
        count(key === JS ? 'script' : 'other text');
      } else if (item instanceof PDFArray) visitArray(item, key);
      else if (item instanceof PDFDict && !(item instanceof PDFStream)) visitDict(item);
    }
  };
  const dropAppearances = (field: PDFDict) => {
    field.delete(PDFName.of('AP'));
    for (const kid of field.lookupMaybe(PDFName.of('Kids'), PDFArray)?.asArray() ?? []) context.lookupMaybe(kid, PDFDict)?.delete(PDFName.of('AP'));
  };

  const visit = (object: PDFObject | undefined) => {
    if (object instanceof PDFStream) visitDict(object.dict);
    else if (object instanceof PDFDict) visitDict(object);
    else if (object instanceof PDFArray) visitArray(object, null);
  };
  // Of a source read object by object, a packed object never read is read only when its text may hold a covered word.
  const unread = unreadObjects(context);
  const left = unread?.unread() ?? [];
  for (const [, object] of unread ? [...unread.readSoFar()] : context.enumerateIndirectObjects()) visit(object);
  for (const ref of left) if (!unread!.packedUnread(ref) || mayHold(unread!.packedText(ref), holds)) visit(context.lookup(ref));
  return cleaned;
}

/** Keys whose values are read for covered words elsewhere: their dictionaries are always looked at. */
const READ_THROUGH = new Set(['JS', 'Metadata']);

/** Whether an object's text holds a string with a covered word, or a key whose stream may. */
function mayHold(text: Uint8Array, holds: (text: string) => boolean): boolean {
  let found = false;
  scanObjectText(text, {
    ref: () => {},
    // Most are the link targets of a long document, read as they stand.
    string: (value, hex) => void (found ||= holds(decodedString(value, hex))),
    name: (value) => void (found ||= READ_THROUGH.has(value)),
  });
  return found;
}

/** The panel's line for what was cleaned, or null when nothing was. */
export function cleanedLine(cleaned: Map<string, number> | Array<[string, number]>): string | null {
  const entries = [...cleaned].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  if (entries.length === 0) return null;
  const plural = (kind: string) => (kind.endsWith('y') ? `${kind.slice(0, -1)}ies` : `${kind}s`);
  const parts = entries.map(([kind, n]) => (kind === 'XMP metadata' ? kind : `${n} ${n === 1 ? kind : plural(kind)}`));
  return `Also taken out of the file because they held covered words: ${parts.join(', ')}.`;
}
