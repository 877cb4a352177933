// The colour of original text from a finer drawing of just its box: at one
// pixel per point the strokes of small text are never fully covered, so the
// darkest pixel on screen is a blend with the paper (black reads as #2d2d2d).
// Drawn four times finer, the glyphs have pixels of their own colour.
import type { PDFPageProxy } from '../shared/pageRender';
import { darkestInkColor, sampleArea, type Box } from './model/pageGeometry';

const FINER = 4;
// A box larger than this is read on screen as it is: a large drawing costs more than it gains.
const MAX_SIDE = 2048;

/** The darkest ink under `box` (page-box pixels at `scale`), drawn `FINER` times finer; null when it cannot be drawn. */
export async function sampleInkFiner(page: PDFPageProxy, scale: number, box: Box): Promise<string | null> {
  const viewport = page.getViewport({ scale: scale * FINER });
  const area = sampleArea(
    { left: box.left * FINER, top: box.top * FINER, width: box.width * FINER, height: box.height * FINER },
    Math.floor(viewport.width),
    Math.floor(viewport.height),
  );
  if (!area || area.width > MAX_SIDE || area.height > MAX_SIDE) return null;
  const canvas = document.createElement('canvas');
  canvas.width = area.width;
  canvas.height = area.height;
  const canvasContext = canvas.getContext('2d', { willReadFrequently: true });
  if (!canvasContext) return null;
  try {
    await page.render({ canvas, canvasContext, viewport, transform: [1, 0, 0, 1, -area.x, -area.y] }).promise;
    return darkestInkColor(canvasContext.getImageData(0, 0, area.width, area.height));
  } catch (error) {
    console.error('Color sampling error:', error);
    return null;
  } finally {
    canvas.width = 0;
    canvas.height = 0;
  }
}
