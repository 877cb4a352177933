import { PasswordEncodingError } from './errors';
import {
  TABLE_B_1,
  TABLE_C_1_2,
  TABLE_C_2_1,
  TABLE_C_2_2,
  TABLE_C_3,
  TABLE_C_4,
  TABLE_C_5,
  TABLE_C_6,
  TABLE_C_7,
  TABLE_C_8,
  TABLE_C_9,
  TABLE_D_1,
  TABLE_D_2,
} from './stringprepTables';

/** The 32-byte padding string of the standard security handler (Algorithm 2, step a). */
export const PASSWORD_PADDING: Uint8Array = new Uint8Array([
  0x28, 0xbf, 0x4e, 0x5e, 0x4e, 0x75, 0x8a, 0x41, 0x64, 0x00, 0x4e, 0x56, 0xff, 0xfa, 0x01, 0x08,
  0x2e, 0x2e, 0x00, 0xb6, 0xd0, 0x68, 0x3e, 0x80, 0x2f, 0x0c, 0xa9, 0xfe, 0x64, 0x53, 0x69, 0x7a,
]);

/**
 * Code points that Unicode 3.2 leaves unassigned but that NFKC changes in current Unicode
 * (plus U+A7F1). A reader on another Unicode version would normalise them differently and
 * derive other key bytes, so they are refused up front. Inclusive ranges, sorted.
 */
export const UNSTABLE_CHARACTERS: readonly number[] = [
  0x03f9, 0x03f9, 0x10fc, 0x10fc, 0x1d2c, 0x1d2e, 0x1d30, 0x1d3a, 0x1d3c, 0x1d4d,
  0x1d4f, 0x1d6a, 0x1d78, 0x1d78, 0x1d9b, 0x1dbf, 0x2090, 0x209c, 0x213b, 0x213c,
  0x2150, 0x2152, 0x2189, 0x2189, 0x2c7c, 0x2c7d, 0x2d6f, 0x2d6f, 0x321d, 0x321e,
  0x3244, 0x3247, 0x3250, 0x3250, 0x327c, 0x327e, 0x32cc, 0x32cf, 0x32ff, 0x32ff,
  0x3377, 0x337a, 0x33de, 0x33df, 0x33ff, 0x33ff, 0xa69c, 0xa69d, 0xa770, 0xa770,
  0xa7f1, 0xa7f4, 0xa7f8, 0xa7f9, 0xab5c, 0xab5f, 0xab69, 0xab69, 0xfa2e, 0xfa2f,
  0xfa6b, 0xfa6d, 0xfa70, 0xfad9, 0xfe10, 0xfe19, 0xfe47, 0xfe48, 0x10781, 0x10785,
  0x10787, 0x107b0, 0x107b2, 0x107ba, 0x1ccd6, 0x1ccf9, 0x1d4c1, 0x1d4c1, 0x1d6a4, 0x1d6a5,
  0x1d7ca, 0x1d7cb, 0x1e030, 0x1e06d, 0x1ee00, 0x1ee03, 0x1ee05, 0x1ee1f, 0x1ee21, 0x1ee22,
  0x1ee24, 0x1ee24, 0x1ee27, 0x1ee27, 0x1ee29, 0x1ee32, 0x1ee34, 0x1ee37, 0x1ee39, 0x1ee39,
  0x1ee3b, 0x1ee3b, 0x1ee42, 0x1ee42, 0x1ee47, 0x1ee47, 0x1ee49, 0x1ee49, 0x1ee4b, 0x1ee4b,
  0x1ee4d, 0x1ee4f, 0x1ee51, 0x1ee52, 0x1ee54, 0x1ee54, 0x1ee57, 0x1ee57, 0x1ee59, 0x1ee59,
  0x1ee5b, 0x1ee5b, 0x1ee5d, 0x1ee5d, 0x1ee5f, 0x1ee5f, 0x1ee61, 0x1ee62, 0x1ee64, 0x1ee64,
  0x1ee67, 0x1ee6a, 0x1ee6c, 0x1ee72, 0x1ee74, 0x1ee77, 0x1ee79, 0x1ee7c, 0x1ee7e, 0x1ee7e,
  0x1ee80, 0x1ee89, 0x1ee8b, 0x1ee9b, 0x1eea1, 0x1eea3, 0x1eea5, 0x1eea9, 0x1eeab, 0x1eebb,
  0x1f100, 0x1f10a, 0x1f110, 0x1f12e, 0x1f130, 0x1f14f, 0x1f16a, 0x1f16c, 0x1f190, 0x1f190,
  0x1f200, 0x1f202, 0x1f210, 0x1f23b, 0x1f240, 0x1f248, 0x1f250, 0x1f251, 0x1fbf0, 0x1fbf9,
];

const PROHIBITED_OUTPUT: readonly (readonly number[])[] = [
  TABLE_C_2_1, TABLE_C_2_2, TABLE_C_3, TABLE_C_4, TABLE_C_5, TABLE_C_6, TABLE_C_7, TABLE_C_8, TABLE_C_9,
];

const MAX_AES_PASSWORD_BYTES = 127;

/** Binary search in a flat list of inclusive ranges [start0, end0, start1, end1, ...]. */
export function inRanges(table: readonly number[], codePoint: number): boolean {
  let low = 0;
  let high = table.length / 2 - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    if (codePoint < table[2 * mid]) high = mid - 1;
    else if (codePoint > table[2 * mid + 1]) low = mid + 1;
    else return true;
  }
  return false;
}

/** "U+" and at least four upper-case hexadecimal digits. */
function codePointLabel(codePoint: number): string {
  return 'U+' + codePoint.toString(16).toUpperCase().padStart(4, '0');
}

function codePointsOf(text: string): number[] {
  return Array.from(text, (char) => char.codePointAt(0)!);
}

function bidirectionalError(reason: string): PasswordEncodingError {
  return new PasswordEncodingError(
    'BIDIRECTIONAL_PASSWORD',
    'This password mixes right-to-left and left-to-right text in a way the PDF standard does not allow (' +
      reason +
      '). Please use a password written in a single text direction.',
  );
}

/** SASLprep the password, then UTF-8, at most 127 bytes (revision 6). */
export function prepareAes256Password(password: string): Uint8Array {
  const mapped: number[] = [];
  for (const codePoint of codePointsOf(password)) {
    if (inRanges(UNSTABLE_CHARACTERS, codePoint)) {
      throw new PasswordEncodingError(
        'UNSTABLE_PASSWORD_CHARACTER',
        'The character "' +
          String.fromCodePoint(codePoint) +
          '" (' +
          codePointLabel(codePoint) +
          ') cannot be used in a PDF password: PDF readers disagree on how to normalise it, so the file might not open again. Please choose a different character.',
      );
    }
    // U+200B sits in both tables; as a space it is mapped, not dropped.
    if (inRanges(TABLE_C_1_2, codePoint)) mapped.push(0x20);
    else if (!inRanges(TABLE_B_1, codePoint)) mapped.push(codePoint);
  }

  const normalised = mapped.map((codePoint) => String.fromCodePoint(codePoint)).join('').normalize('NFKC');
  const output = codePointsOf(normalised);

  for (const codePoint of output) {
    if (PROHIBITED_OUTPUT.some((table) => inRanges(table, codePoint))) {
      throw new PasswordEncodingError(
        'PROHIBITED_PASSWORD_CHARACTER',
        'The password contains a character that is not allowed in a PDF password (' +
          codePointLabel(codePoint) +
          ').',
      );
    }
  }

  if (output.some((codePoint) => inRanges(TABLE_D_1, codePoint))) {
    if (output.some((codePoint) => inRanges(TABLE_D_2, codePoint))) {
      throw bidirectionalError('it contains both right-to-left and left-to-right letters');
    }
    if (!inRanges(TABLE_D_1, output[0]) || !inRanges(TABLE_D_1, output[output.length - 1])) {
      throw bidirectionalError('it must begin and end with a right-to-left character');
    }
  }

  // The cut may split a character; readers cut the same way.
  return new TextEncoder().encode(normalised).slice(0, MAX_AES_PASSWORD_BYTES);
}

/** Characters of PDFDocEncoding that do not sit at their own code point. */
const PDF_DOC_ENCODING_SPECIALS: ReadonlyMap<number, number> = new Map([
  [0x02d8, 0x18], [0x02c7, 0x19], [0x02c6, 0x1a], [0x02d9, 0x1b],
  [0x02dd, 0x1c], [0x02db, 0x1d], [0x02da, 0x1e], [0x02dc, 0x1f],
  [0x2022, 0x80], [0x2020, 0x81], [0x2021, 0x82], [0x2026, 0x83],
  [0x2014, 0x84], [0x2013, 0x85], [0x0192, 0x86], [0x2044, 0x87],
  [0x2039, 0x88], [0x203a, 0x89], [0x2212, 0x8a], [0x2030, 0x8b],
  [0x201e, 0x8c], [0x201c, 0x8d], [0x201d, 0x8e], [0x2018, 0x8f],
  [0x2019, 0x90], [0x201a, 0x91], [0x2122, 0x92], [0xfb01, 0x93],
  [0xfb02, 0x94], [0x0141, 0x95], [0x0152, 0x96], [0x0160, 0x97],
  [0x0178, 0x98], [0x017d, 0x99], [0x0131, 0x9a], [0x0142, 0x9b],
  [0x0153, 0x9c], [0x0161, 0x9d], [0x017e, 0x9e], [0x20ac, 0xa0],
]);

function pdfDocEncodingByte(codePoint: number): number | undefined {
  const special = PDF_DOC_ENCODING_SPECIALS.get(codePoint);
  if (special !== undefined) return special;
  const sameValue =
    codePoint <= 0x15 ||
    codePoint === 0x17 ||
    (codePoint >= 0x20 && codePoint <= 0x7e) ||
    (codePoint >= 0xa1 && codePoint <= 0xac) ||
    (codePoint >= 0xae && codePoint <= 0xff);
  return sameValue ? codePoint : undefined;
}

/** The password in PDFDocEncoding, cut or padded to 32 bytes (revision 3). */
export function padRc4Password(password: string): Uint8Array {
  const bytes: number[] = [];
  for (const codePoint of codePointsOf(password)) {
    const byte = pdfDocEncodingByte(codePoint);
    if (byte === undefined) {
      throw new PasswordEncodingError(
        'UNSUPPORTED_PASSWORD_CHARACTER',
        'The character "' +
          String.fromCodePoint(codePoint) +
          '" cannot be used in an RC4 password — the legacy PDF security handler only supports the PDFDocEncoding character set. Use AES-256 encryption, which supports the full Unicode range.',
      );
    }
    bytes.push(byte);
  }
  const padded = new Uint8Array(32);
  const used = Math.min(bytes.length, 32);
  padded.set(bytes.slice(0, used));
  padded.set(PASSWORD_PADDING.subarray(0, 32 - used), used);
  return padded;
}
