// Fonts of the searchable PDF's invisible text, copied at build time from
// Debian's font packages (freely licensed: Bitstream Vera, OFL, Apache). A word
// is drawn in the first font that has all its characters, so Latin, Greek and
// Cyrillic pages need only the first; the others load when a word needs them.
import { ENGINE_FOLDER } from './engineFiles';

export interface LayerFontFile {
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

const font = (source: string): LayerFontFile => ({ served: `${ENGINE_FOLDER}/fonts/${source.split('/').at(-1)}`, source });

export const LAYER_FONTS: LayerFontFile[] = [
  font('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'),
  ...NOTO_SCRIPTS.map((script) => font(`${NOTO}/NotoSans${script}-Regular.ttf`)),
  // Chinese and Japanese.
  font('/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf'),
  // Korean. Its licence keeps the name "Nanum" for unchanged copies, and it has
  // no shaping tables to leave out: it is copied whole.
  { ...font('/usr/share/fonts/truetype/nanum/NanumGothicCoding.ttf'), whole: true },
];
