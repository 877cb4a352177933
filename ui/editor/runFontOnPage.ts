// The font of a run of original text on a drawn page: the library holds the
// page's fonts once it has drawn the page; the run's line is measured in the
// chosen font so that a rewritten text's field holds it on one line.
import type { TextOverlay } from './pageGeometry';
import { runLook, type DocumentFont, type RunFont } from './runFont';

interface FontObjects {
  has(id: string): boolean;
  get(id: string): unknown;
  [Symbol.iterator]?(): Iterator<unknown[]>;
}

interface FontSource {
  commonObjs: FontObjects;
}

// What the document's fonts say of their look, by the library's font id, kept
// past the library letting its font objects go.
const keptLooks = new WeakMap<FontObjects, Map<string, DocumentFont>>();

/** Keeps the look of every font the library holds now, so that it can let them go. */
export function keepFontLooks(fonts: FontObjects): void {
  if (!fonts[Symbol.iterator]) return;
  let kept = keptLooks.get(fonts);
  if (!kept) keptLooks.set(fonts, (kept = new Map()));
  for (const [id, value] of fonts as Iterable<[string, unknown]>) {
    const font = value as DocumentFont & { loadedName?: string };
    if (!font || typeof font !== 'object' || typeof font.loadedName !== 'string') continue;
    kept.set(id, { name: font.name, bold: font.bold, black: font.black, italic: font.italic });
  }
}

let measuring: CanvasRenderingContext2D | null = null;

function lineWidth(text: string, look: RunFont, fontSize: number): number | undefined {
  measuring ??= document.createElement('canvas').getContext('2d');
  if (!measuring) return undefined;
  measuring.font = `${look.fontStyle ?? 'normal'} ${look.fontWeight ?? 400} ${fontSize}px ${look.fontFamily}`;
  return Math.ceil(measuring.measureText(text).width);
}

export function measureRunFont(page: FontSource | null, overlay: TextOverlay): RunFont {
  let font: DocumentFont | null = null;
  try {
    if (page && overlay.fontName && page.commonObjs.has(overlay.fontName)) font = page.commonObjs.get(overlay.fontName) as DocumentFont;
    else if (page && overlay.fontName) font = keptLooks.get(page.commonObjs)?.get(overlay.fontName) ?? null;
  } catch {
    // A font the library has not resolved leaves the generic look.
  }
  const look = runLook(font, overlay.fontFamily);
  return { ...look, lineWidth: lineWidth(overlay.str, look, overlay.fontSize) };
}
