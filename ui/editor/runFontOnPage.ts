// The font of a run of original text on a drawn page: the library holds the
// page's fonts once it has drawn the page; the run's line is measured in the
// chosen font so that a rewritten text's field holds it on one line.
import type { TextOverlay } from './model/pageGeometry';
import { runLook, type DocumentFont, type RunFont } from './model/runFont';

interface FontSource {
  commonObjs: { has(id: string): boolean; get(id: string): unknown };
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
  } catch {
    // A font the library has not resolved leaves the generic look.
  }
  const look = runLook(font, overlay.fontFamily);
  return { ...look, lineWidth: lineWidth(overlay.str, look, overlay.fontSize) };
}
