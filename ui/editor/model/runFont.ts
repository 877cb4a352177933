// The font a run of original text is set in, as far as the document tells it:
// the family and weight from the font's name and flags, the generic family the
// rendering library falls back to after it.

/** How a run of original text is set, as far as the document tells it. */
export interface RunFont {
  fontFamily: string;
  fontWeight?: number;
  fontStyle?: 'normal' | 'italic';
  /** The run's text set in this font, in page-box pixels, when it could be measured. */
  lineWidth?: number;
}

export interface DocumentFont {
  /** The font's name in the file, such as "ABCDEE+Helvetica-BoldOblique". */
  name?: string;
  bold?: boolean;
  black?: boolean;
  italic?: boolean;
}

export interface RunLook {
  fontFamily: string;
  fontWeight: number;
  fontStyle: 'normal' | 'italic';
}

// Longest first: "ExtraBold" is not "Bold", "SemiBold" is not "Bold".
const WEIGHTS: Array<[RegExp, number]> = [
  [/(extra|ultra)light/i, 200],
  [/(semi|demi)bold/i, 600],
  [/(extra|ultra)bold|heavy/i, 800],
  [/thin|hairline/i, 100],
  [/light/i, 300],
  [/medium/i, 500],
  [/black/i, 900],
  [/bold/i, 700],
];

const GENERIC = new Set(['serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui']);

/** "ABCDEE+Helvetica-BoldOblique" gives the family "Helvetica" and the style part "BoldOblique". */
export function splitFontName(name: string): { family: string; style: string } {
  const bare = name.replace(/^[A-Z]{6}\+/, '');
  const cut = bare.search(/[-,]/);
  if (cut > 0) return { family: bare.slice(0, cut), style: bare.slice(cut + 1) };
  // "TimesNewRomanPSMT" and the like carry no style part; "ArialBold" does.
  const glued = bare.match(/^(.*?)(Bold|Italic|Oblique|Light|Medium|Black|Semibold|Regular)(.*)$/);
  return glued && glued[1] ? { family: glued[1], style: glued[2] + glued[3] } : { family: bare, style: '' };
}

// TeX's fonts say their look in letters after the family code: CMBX12 is bold
// roman, CMTI10 italic, CMSS10 sans serif, CMTT10 typewriter.
const TEX_NAME = /^(?:CM|LM|SF|EC)([A-Z]+?)\d+$/i;

function texLook(family: string): { weight: number; italic: boolean; generic: string } | null {
  const code = TEX_NAME.exec(family)?.[1].toUpperCase();
  if (!code) return null;
  return {
    weight: /BX|^B/.test(code) ? 700 : 400,
    italic: /TI|SL|MI|IT/.test(code),
    generic: /SS/.test(code) ? 'sans-serif' : /TT/.test(code) ? 'monospace' : 'serif',
  };
}

// Families whose names say their kind, for when the library only guessed it.
function genericOfName(family: string): string | null {
  if (/mono|courier|consol|typewriter/i.test(family)) return 'monospace';
  if (/sans/i.test(family)) return 'sans-serif';
  if (/roman|rom(?=no|an)|times|serif|garamond|georgia|palatino|minion|century|cambria|bookman|baskerville/i.test(family)) return 'serif';
  return null;
}

export function runLook(font: DocumentFont | null | undefined, generic: string): RunLook {
  let fallback = generic.trim() || 'sans-serif';
  if (!font?.name) {
    return { fontFamily: fallback, fontWeight: font?.black ? 900 : font?.bold ? 700 : 400, fontStyle: font?.italic ? 'italic' : 'normal' };
  }
  const { family, style } = splitFontName(font.name);
  const tex = style ? null : texLook(family);
  fallback = tex?.generic ?? genericOfName(family) ?? fallback;
  const named = WEIGHTS.find(([pattern]) => pattern.test(style))?.[1] ?? (tex && tex.weight !== 400 ? tex.weight : undefined);
  const fontWeight = font.black ? 900 : named ?? (font.bold ? 700 : 400);
  const fontStyle = font.italic || tex?.italic || /italic|oblique/i.test(style) ? 'italic' : 'normal';
  const quoted = family && !GENERIC.has(family.toLowerCase()) ? `"${family.replace(/"/g, '')}", ` : '';
  return { fontFamily: `${quoted}${fallback}`, fontWeight, fontStyle };
}
