// Unicode fonts that ship with the program, copied at build time from Debian's
// font packages (freely licensed: Bitstream Vera, OFL, Apache). They draw the
// OCR layer's invisible words and stamped texts that the standard fonts cannot
// encode (documentFonts.ts).

export interface BundledFontFile {
  /** Path under the built interface folder. */
  served: string;
  /** The installed file it is made from. */
  source: string;
  /** Copied as it is, not without its shaping tables. */
  whole?: boolean;
}

const NOTO = '/usr/share/fonts/truetype/noto';
const NOTO_SCRIPTS = [
  'Arabic', 'Devanagari', 'Bengali', 'Gurmukhi', 'Gujarati', 'Oriya', 'Tamil', 'Telugu', 'Kannada', 'Malayalam',
  'Sinhala', 'Thai', 'Khmer', 'Myanmar', 'Ethiopic',
];

const font = (source: string): BundledFontFile => ({ served: `fonts/${source.split('/').at(-1)}`, source });

/** In the order they are tried. */
export const BUNDLED_FONTS: BundledFontFile[] = [
  font('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'),
  ...NOTO_SCRIPTS.map((script) => font(`${NOTO}/NotoSans${script}-Regular.ttf`)),
  // Chinese and Japanese.
  font('/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf'),
  // Korean. Its licence keeps the name "Nanum" for unchanged copies, and it has
  // no shaping tables to leave out: it is copied whole.
  { ...font('/usr/share/fonts/truetype/nanum/NanumGothicCoding.ttf'), whole: true },
];
