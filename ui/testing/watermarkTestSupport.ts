// Fixtures made by code and the independent readers that judge the Security
// tools' files (qpdf, poppler, mupdf), for this folder's tests and its neighbours'.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument, StandardFonts } from 'pdf-lib';

export const A4: [number, number] = [595.28, 841.89];
export const LETTER: [number, number] = [612, 792];

/** A document with one labelled page per size given. */
export async function makePdf(sizes: Array<[number, number]>, label = 'Body text'): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  sizes.forEach((size, i) => doc.addPage(size).drawText(`${label} ${i + 1}`, { x: 40, y: 40, size: 12, font }));
  return doc.save();
}

export function run(command: string, args: string[]): string {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${result.stderr}${result.stdout}`);
  return result.stdout;
}

export const scratch = () => mkdtempSync(join(tmpdir(), 'korvel-security-test-'));

/** Writes `bytes` into a scratch folder and returns the path. */
export function writeTemp(bytes: Uint8Array, name = 'out.pdf'): string {
  const path = join(scratch(), name);
  writeFileSync(path, bytes);
  return path;
}

/** qpdf --check passes (throws otherwise). */
export const qpdfCheck = (path: string) => run('qpdf', ['--check', path]);

/** pdfinfo's fields, by name. */
export function pdfInfo(path: string): Record<string, string> {
  const fields: Record<string, string> = {};
  for (const line of run('pdfinfo', ['-isodates', path]).split('\n')) {
    const at = line.indexOf(':');
    if (at > 0) fields[line.slice(0, at)] = line.slice(at + 1).trim();
  }
  return fields;
}

export interface WordBox {
  text: string;
  xMin: number;
  yMin: number;
  xMax: number;
  yMax: number;
  page: number;
}

/** Every word poppler reads, with its box in points from the page's top left. */
export function wordBoxes(path: string, options: string[] = []): WordBox[] {
  const html = run('pdftotext', ['-bbox', ...options, path, '-']);
  const words: WordBox[] = [];
  let page = 0;
  for (const line of html.split('\n')) {
    if (line.includes('<page ')) page++;
    const match = /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/.exec(line);
    if (match) {
      const [xMin, yMin, xMax, yMax] = match.slice(1, 5).map(Number);
      words.push({ text: match[5], xMin, yMin, xMax, yMax, page });
    }
  }
  return words;
}

/** The page's text as pdftotext reads it. */
export const pageText = (path: string, page = 1) => run('pdftotext', ['-f', String(page), '-l', String(page), path, '-']);

/** A page as viewers show it (crop box, turn), rendered by poppler at 72 dpi, as grey levels (0 black, 255 white), one per point. */
export function renderGrey(path: string, page = 1, options: string[] = []) {
  const base = join(scratch(), 'page');
  run('pdftoppm', ['-f', String(page), '-l', String(page), '-r', '72', '-gray', '-cropbox', ...options, '-singlefile', path, base]);
  const pgm = readFileSync(`${base}.pgm`);
  // P5 header: magic, width, height, maximum, each followed by one white-space byte.
  const header = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(pgm.subarray(0, 64).toString('latin1'))!;
  const [width, height] = [Number(header[1]), Number(header[2])];
  const pixels = pgm.subarray(header[0].length);
  return { width, height, at: (x: number, y: number) => pixels[Math.floor(y) * width + Math.floor(x)] };
}

/** A w by h pixel picture as PNG or JPEG, drawn by poppler from a page of that size. */
export async function makeImage(width: number, height: number, format: 'png' | 'jpeg'): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  doc.addPage([width, height]).drawRectangle({ x: 0, y: 0, width: width / 2, height });
  const pdf = writeTemp(await doc.save(), 'picture.pdf');
  const base = join(scratch(), 'picture');
  run('pdftoppm', ['-r', '72', `-${format}`, '-singlefile', pdf, base]);
  return new Uint8Array(readFileSync(`${base}.${format === 'png' ? 'png' : 'jpg'}`));
}

export interface TracedText {
  page: number;
  font: string;
  color: number[];
  alpha: number;
  /** Text rendering matrix a b c d: the size and the turn. */
  trm: number[];
  text: string;
  /** Where the first glyph's origin lies, in the page's coordinates. */
  x: number;
  y: number;
}

export interface TracedImage {
  page: number;
  alpha: number;
  /** Image space to page space: a b c d e f. */
  transform: number[];
}

const attribute = (tag: string, name: string) => new RegExp(`\\b${name}="([^"]*)"`).exec(tag)?.[1] ?? '';
const numbers = (text: string) => text.trim().split(/\s+/).filter(Boolean).map(Number);

/** What mupdf draws: every text span and image, page by page. */
export function trace(path: string): { texts: TracedText[]; images: TracedImage[] } {
  const texts: TracedText[] = [];
  const images: TracedImage[] = [];
  let page = 0;
  let fill = '';
  let span: TracedText | null = null;
  for (const line of run('mutool', ['trace', path]).split('\n')) {
    if (line.includes('<page ')) page++;
    else if (line.includes('<fill_text ')) fill = line;
    else if (line.includes('<fill_image ')) {
      images.push({ page, alpha: Number(attribute(line, 'alpha') || 1), transform: numbers(attribute(line, 'transform')) });
    } else if (line.includes('<span ')) {
      span = {
        page,
        font: attribute(line, 'font'),
        color: numbers(attribute(fill, 'color')),
        alpha: Number(attribute(fill, 'alpha') || 1),
        trm: numbers(attribute(line, 'trm')),
        text: '',
        x: NaN,
        y: NaN,
      };
      texts.push(span);
    } else if (span && line.includes('<g ')) {
      if (span.text === '') [span.x, span.y] = [Number(attribute(line, 'x')), Number(attribute(line, 'y'))];
      span.text += attribute(line, 'unicode');
    } else if (line.includes('</span>')) span = null;
  }
  return { texts, images };
}

export interface ListedFont {
  /** The font's name without a subset's tag. */
  name: string;
  type: string;
  embedded: boolean;
}

/** The fonts pdffonts lists for a file. */
export function listedFonts(path: string): ListedFont[] {
  const lines = run('pdffonts', [path]).split('\n').slice(2).filter(Boolean);
  return lines.map((line) => {
    const [name, ...rest] = line.split(/\s+/);
    // type may be two words ("CID TrueType"); the columns after it are encoding, emb, sub, uni, object, generation.
    const type = rest.slice(0, rest.length - 6).join(' ');
    return { name: name.replace(/^[A-Z]{6}\+/, '').replace(/-\d+$/, ''), type, embedded: rest[rest.length - 5] === 'yes' };
  });
}
