// The bundled fonts in one document. Latin, Greek and Cyrillic need only the
// first; the others are fetched when a text first needs them.
import fontkit from '@pdf-lib/fontkit';
import type { PDFDocument, PDFFont } from 'pdf-lib';
import { BUNDLED_FONTS } from './bundledFonts';
import { MissingGlyphError } from './errors';

/** A bundled font's bytes, fetched from the interface's files (from the page or a worker). */
export async function fetchBundledFont(served: string): Promise<Uint8Array> {
  const response = await fetch(new URL(`/${served}`, self.location.href));
  if (!response.ok) throw new Error(`The font ${served} could not be read (${response.status})`);
  return new Uint8Array(await response.arrayBuffer());
}

type FontkitFont = ReturnType<typeof fontkit.create>;

interface LoadedFont {
  file: string;
  bytes: Uint8Array;
  font: FontkitFont;
}

/** Font files in the order they are tried, each read once, when first needed. */
export class FontFiles {
  private readonly loaded = new Map<string, Promise<LoadedFont>>();

  constructor(
    readonly files: readonly string[],
    private readonly load: (file: string) => Promise<Uint8Array>,
  ) {}

  get(file: string): Promise<LoadedFont> {
    let found = this.loaded.get(file);
    if (!found) {
      found = this.load(file).then((bytes) => ({ file, bytes, font: fontkit.create(bytes) }));
      // A failed read is tried again the next time.
      found.catch(() => this.loaded.delete(file));
      this.loaded.set(file, found);
    }
    return found;
  }
}

/** The bundled fonts as the built interface serves them. */
export const servedFontFiles = () => new FontFiles(BUNDLED_FONTS.map(({ served }) => served), fetchBundledFont);

// Characters that draw nothing and that no font needs to carry.
const IGNORABLE = /[\s\u200b-\u200f\u2060\ufeff]/u;

/** A piece of a text and the font that draws it. */
export interface TextRun {
  text: string;
  font: PDFFont;
}

/**
 * The fonts one document draws its texts in: each is embedded (as a subset of
 * the glyphs used) only when a text first needs it.
 */
export class DocumentFonts {
  private readonly embedded = new Map<string, PDFFont>();

  constructor(
    private readonly doc: PDFDocument,
    private readonly files: FontFiles,
  ) {
    doc.registerFontkit(fontkit);
  }

  private async embed({ file, bytes }: LoadedFont): Promise<PDFFont> {
    let embedded = this.embedded.get(file);
    if (!embedded) this.embedded.set(file, (embedded = await this.doc.embedFont(bytes, { subset: true })));
    return embedded;
  }

  /** The embedded font that draws all of `text`; with no font having every character, the one having most. */
  async fontFor(text: string): Promise<PDFFont> {
    const characters = [...text].filter((c) => !IGNORABLE.test(c)).map((c) => c.codePointAt(0)!);
    let best: { loaded: LoadedFont; count: number } | null = null;
    for (const file of this.files.files) {
      const loaded = await this.files.get(file);
      const count = characters.filter((code) => loaded.font.hasGlyphForCodePoint(code)).length;
      if (!best || count > best.count) best = { loaded, count };
      if (count === characters.length) break;
    }
    if (!best) throw new Error('No font for the text layer');
    if (best.count < characters.length) console.warn('No font of the text layer has every character of', JSON.stringify(text));
    return this.embed(best.loaded);
  }

  private async firstHaving(code: number): Promise<LoadedFont | null> {
    for (const file of this.files.files) {
      const loaded = await this.files.get(file);
      if (loaded.font.hasGlyphForCodePoint(code)) return loaded;
    }
    return null;
  }

  /**
   * `text` cut into runs that one font draws whole: a character stays in the
   * run before it when that font has it, else starts one in the first font
   * that has it. A character no font has fails, unless it draws nothing.
   */
  async runsOf(text: string): Promise<TextRun[]> {
    const runs: Array<{ text: string; loaded: LoadedFont }> = [];
    for (const character of text) {
      const code = character.codePointAt(0)!;
      const last = runs.at(-1);
      if (last?.loaded.font.hasGlyphForCodePoint(code)) {
        last.text += character;
        continue;
      }
      const loaded = await this.firstHaving(code);
      if (loaded) runs.push({ text: character, loaded });
      else if (!IGNORABLE.test(character)) throw new MissingGlyphError(character);
    }
    const drawn: TextRun[] = [];
    for (const { text: piece, loaded } of runs) drawn.push({ text: piece, font: await this.embed(loaded) });
    return drawn;
  }
}

/**
 * How a stamped `text` is drawn: whole in `standard` when its single-byte
 * encoding has every character, as it always was, else in the bundled fonts.
 */
export async function stampRuns(text: string, standard: PDFFont, fonts: DocumentFonts): Promise<TextRun[]> {
  const encodable = new Set(standard.getCharacterSet());
  if ([...text].every((c) => encodable.has(c.codePointAt(0)!))) return [{ text, font: standard }];
  return fonts.runsOf(text);
}
