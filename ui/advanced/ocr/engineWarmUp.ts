// The first recognizer of the page's life reads a few printed lines before any
// run. The web view optimises the engine's code only after it has run a while,
// and the code it makes then serves every later worker: without this the
// user's first page was read two to three times slower than the next ones.
import { grayPortableMap } from './grayImage';
import type { Recognizer } from './ocrTool';

const LINES = [
  'The quick brown fox jumps over the lazy dog, 1234567890.',
  'Portez ce vieux whisky au juge blond qui fume sur son île.',
  'Pack my box with five dozen liquor jugs (and a few more).',
  'Voix ambiguë d’un cœur qui au zéphyr préfère les jattes de kiwis.',
];
const DPI = 200;
// 12 points at DPI, one and a half lines apart.
const FONT_PIXELS = Math.round((12 * DPI) / 72);
const LINE_PIXELS = Math.round(FONT_PIXELS * 1.5);

/** The lines printed black on white at DPI, as a grey picture the engine reads. */
export function printedLines(lines: readonly string[] = LINES): { image: Uint8Array; dpi: number } {
  const canvas = document.createElement('canvas');
  canvas.width = 1700;
  canvas.height = LINE_PIXELS * (lines.length + 2);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) throw new Error('Could not create canvas context');
  context.fillStyle = '#fff';
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.fillStyle = '#000';
  context.font = `${FONT_PIXELS}px serif`;
  lines.forEach((line, i) => context.fillText(line, 80, LINE_PIXELS * (i + 1.5)));
  const { width, height } = canvas;
  const image = grayPortableMap(context.getImageData(0, 0, width, height).data, width, height);
  canvas.width = canvas.height = 0;
  return { image, dpi: DPI };
}

let warmed = false;

/** Has `recognizer` read the printed lines, the first time it is called in the page's life. */
export async function warmUpOnce(recognizer: Recognizer): Promise<void> {
  if (warmed) return;
  warmed = true;
  const { image, dpi } = printedLines();
  await recognizer.recognize(image, dpi);
}
