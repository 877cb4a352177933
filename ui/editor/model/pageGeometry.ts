// Page maths that needs no DOM: the boxes laid over the page's own text, the
// search highlights and the colour picked from rendered pixels. The page editor
// feeds these with what PDF.js gives it.

/** One run of a page's text content, as PDF.js reports it. */
export interface TextRun {
  str: string;
  transform: number[];
  width: number;
  height: number;
  fontName: string;
}

export interface PageViewport {
  width: number;
  height: number;
  scale: number;
  convertToViewportPoint(x: number, y: number): number[];
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** An invisible box over one run of original text. `id` is the run's index in the text content. */
export interface TextOverlay extends Box {
  id: number;
  str: string;
  fontSize: number;
  fontFamily: string;
  /** The document's name for the run's font, to look it up once the page has been drawn. */
  fontName?: string;
}

/** An opaque white rectangle that hides original text; `id` is the run it hides. */
export interface CoverRect extends Box {
  id: number;
  /** The run's box stays selectable above the cover (a style change made a covering text). */
  keepsRun?: boolean;
}

export interface SearchHighlight {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface SearchConfig {
  query: string;
  matchCase: boolean;
  wholeWord: boolean;
}

type FontStyles = Record<string, { fontFamily?: string; ascent?: number; descent?: number } | undefined>;

// Text content items also include marked-content markers, which have no `str`.
const isRun = (item: unknown): item is TextRun => typeof (item as TextRun).str === 'string';

// Where a font's glyphs reach above and below the base line, in ems, when the
// library cannot tell: most Latin text faces stand about here.
const ASCENT = 0.8;
const DESCENT = -0.2;
const fontExtent = (style: FontStyles[string]) => {
  const ascent = style?.ascent;
  const descent = style?.descent;
  return ascent && ascent > 0 && ascent <= 1.5 && descent !== undefined && descent <= 0 && descent > -1
    ? { ascent, descent }
    : { ascent: ASCENT, descent: DESCENT };
};

/**
 * The boxes over the page's runs, in page-box pixels at the viewport's scale:
 * each run's own box (its width, its font's ascent to descent), so that it
 * meets no line beside it at any zoom.
 */
export function buildTextOverlays(items: readonly unknown[], styles: FontStyles, viewport: PageViewport): TextOverlay[] {
  const overlays: TextOverlay[] = [];
  items.forEach((item, id) => {
    if (!isRun(item) || item.str.trim() === '') return;
    const t = item.transform;
    const [x, y] = viewport.convertToViewportPoint(t[4], t[5]);
    const size = Math.max(Math.hypot(t[0], t[1]), Math.hypot(t[2], t[3])) * viewport.scale;
    let w = item.width * viewport.scale;
    // Horizontally stretched runs report their width before the stretch.
    if (t[0] !== t[3] && size > 0) w *= (Math.abs(t[0]) * viewport.scale) / size;
    if (!w || Number.isNaN(w)) w = item.str.length * size * 0.55;
    const { ascent, descent } = fontExtent(styles[item.fontName]);
    overlays.push({
      id,
      str: item.str,
      left: x,
      top: y - ascent * size,
      width: w,
      height: (ascent - descent) * size,
      fontSize: size,
      fontFamily: styles[item.fontName]?.fontFamily || 'sans-serif',
      fontName: item.fontName,
    });
  });
  return overlays;
}

// A cover reaches this share of the run's font size past its box on every side:
// enough for glyphs that overhang, less than the gap to the next line.
const COVER_MARGIN = 0.1;

/**
 * The cover that hides an overlay built at `scale`, in page units: the run's
 * box grown by a tenth of its font size, so that it stays over its run, and
 * off its neighbours, at every zoom.
 */
export const coverFor = (overlay: TextOverlay, scale = 1, keepsRun = false): CoverRect => {
  const margin = COVER_MARGIN * overlay.fontSize;
  return {
    id: overlay.id,
    left: (overlay.left - margin) / scale,
    top: (overlay.top - margin) / scale,
    width: (overlay.width + 2 * margin) / scale,
    height: (overlay.height + 2 * margin) / scale,
    ...(keepsRun && { keepsRun }),
  };
};

/** The runs whose boxes are still shown: a run under a cover that does not keep it is gone. */
export function shownOverlays(overlays: readonly TextOverlay[], covers: readonly CoverRect[]): readonly TextOverlay[] {
  const hidden = new Set(covers.filter((c) => !c.keepsRun).map((c) => c.id));
  return hidden.size ? overlays.filter((o) => !hidden.has(o.id)) : overlays;
}

export const hasSearchQuery = (config: SearchConfig | null | undefined): config is SearchConfig =>
  !!config && config.query.trim() !== '';

/** Whether a run's text holds the query: literally, and with `wholeWord` as a whole ASCII word. */
export function isSearchHit(str: string, config: SearchConfig): boolean {
  const needle = config.matchCase ? config.query : config.query.toLowerCase();
  const haystack = config.matchCase ? str : str.toLowerCase();
  if (!haystack.includes(needle)) return false;
  return !config.wholeWord || haystack.split(/[^A-Za-z0-9]/).includes(needle);
}

export function findSearchHighlights(
  items: readonly unknown[],
  config: SearchConfig,
  viewport: PageViewport,
  scale: number,
): SearchHighlight[] {
  const hits: SearchHighlight[] = [];
  for (const item of items) {
    if (!isRun(item) || !isSearchHit(item.str, config)) continue;
    const [x, y] = viewport.convertToViewportPoint(item.transform[4], item.transform[5]);
    const h = (item.height || Math.abs(item.transform[3])) * scale;
    hits.push({ x, y: y - h, w: item.width * scale, h });
  }
  return hits;
}

/** The canvas rectangle read for a box, or null when nothing of it lies on the canvas. */
export function sampleArea(box: Box, canvasWidth: number, canvasHeight: number) {
  const x = Math.max(0, Math.floor(box.left));
  const y = Math.max(0, Math.floor(box.top));
  const width = Math.min(canvasWidth - x, Math.max(1, Math.floor(box.width)));
  const height = Math.min(canvasHeight - y, Math.max(1, Math.floor(box.height)));
  return width > 0 && height > 0 ? { x, y, width, height } : null;
}

export interface PixelBlock {
  data: ArrayLike<number>;
  width: number;
  height: number;
}

const hex = (v: number) => v.toString(16).padStart(2, '0');

/** The darkest opaque pixel that is not near-white, as #rrggbb; black when there is none. */
export function darkestInkColor({ data, width, height }: PixelBlock): string {
  let best = -1;
  let bestSum = Infinity;
  for (let i = 0; i < width * height * 4; i += 4) {
    const [r, g, b, a] = [data[i], data[i + 1], data[i + 2], data[i + 3]];
    if (a <= 180 || (r > 230 && g > 230 && b > 230)) continue;
    if (r + g + b < bestSum) {
      bestSum = r + g + b;
      best = i;
    }
  }
  return best < 0 ? '#000000' : `#${hex(data[best])}${hex(data[best + 1])}${hex(data[best + 2])}`;
}
