import { describe, expect, it } from 'vitest';
import { PasswordEncodingError } from './errors';
import { inRanges, padRc4Password, PASSWORD_PADDING, prepareAes256Password, UNSTABLE_CHARACTERS } from './password';
import { TABLE_A_1 } from './stringprepTables';

const utf8 = (text: string) => new TextEncoder().encode(text);
const bytes = (...values: number[]) => new Uint8Array(values);

function failure(run: () => unknown): PasswordEncodingError {
  try {
    run();
  } catch (error) {
    expect(error).toBeInstanceOf(PasswordEncodingError);
    return error as PasswordEncodingError;
  }
  throw new Error('expected a PasswordEncodingError');
}

const HEBREW = '\u05e9\u05dc\u05d5\u05dd';

describe('prepareAes256Password', () => {
  it.each([
    ['empty', '', bytes()],
    ['ASCII', 'secret', utf8('secret')],
    ['no-break space as a space', 'a\u00a0b', utf8('a b')],
    ['soft hyphen dropped', 'pass\u00adword', utf8('password')],
    ['U+200B as a space, not dropped', 'a\u200bb', utf8('a b')],
    ['ligature fi decomposed', '\ufb01ne', utf8('fine')],
    ['full-width letters to ASCII', '\uff30\uff41\uff53\uff53', utf8('Pass')],
    ['Hebrew alone', HEBREW, utf8(HEBREW)],
    ['astral letter kept whole', 'a\u{1d400}', utf8('aA')],
    ['200 ASCII letters cut to 127 bytes', 'x'.repeat(200), utf8('x'.repeat(127))],
    ['64 two-byte characters lose the last byte', '\u00e9'.repeat(64), utf8('\u00e9'.repeat(64)).slice(0, 127)],
  ])('%s', (_, password, expected) => {
    expect(prepareAes256Password(password)).toEqual(expected);
  });

  it('gives a no-break space the bytes of a plain space', () => {
    expect(prepareAes256Password('my\u00a0pass')).toEqual(prepareAes256Password('my pass'));
  });

  it.each([
    ['U+2150 is unstable', 'a\u2150', 'UNSTABLE_PASSWORD_CHARACTER', '"\u2150" (U+2150)'],
    ['unstable astral code point', '\u{1f100}', 'UNSTABLE_PASSWORD_CHARACTER', '(U+1F100)'],
    ['unstable before any mapping', '\u00ad\u03f9', 'UNSTABLE_PASSWORD_CHARACTER', '(U+03F9)'],
    ['control character', 'a\u0007b', 'PROHIBITED_PASSWORD_CHARACTER', '(U+0007)'],
    ['private use', 'a\ue000', 'PROHIBITED_PASSWORD_CHARACTER', '(U+E000)'],
    ['lone surrogate', 'a\ud800', 'PROHIBITED_PASSWORD_CHARACTER', '(U+D800)'],
    ['Hebrew with a Latin letter', HEBREW + 'a', 'BIDIRECTIONAL_PASSWORD', 'it contains both right-to-left and left-to-right letters'],
    ['Hebrew with a trailing digit', HEBREW + '1', 'BIDIRECTIONAL_PASSWORD', 'it must begin and end with a right-to-left character'],
    ['Hebrew with a leading digit', '1' + HEBREW, 'BIDIRECTIONAL_PASSWORD', 'it must begin and end with a right-to-left character'],
  ])('refuses %s', (_, password, code, inMessage) => {
    const error = failure(() => prepareAes256Password(password));
    expect(error.code).toBe(code);
    expect(error.name).toBe('PasswordEncodingError');
    expect(error.message).toContain(inMessage);
  });

  it.each([
    ['UNSTABLE_PASSWORD_CHARACTER', '\u2150', 'The character "\u2150" (U+2150) cannot be used in a PDF password: PDF readers disagree on how to normalise it, so the file might not open again. Please choose a different character.'],
    ['PROHIBITED_PASSWORD_CHARACTER', '\u0007', 'The password contains a character that is not allowed in a PDF password (U+0007).'],
    ['BIDIRECTIONAL_PASSWORD', HEBREW + 'a', 'This password mixes right-to-left and left-to-right text in a way the PDF standard does not allow (it contains both right-to-left and left-to-right letters). Please use a password written in a single text direction.'],
  ])('writes the %s message in full', (code, password, message) => {
    const error = failure(() => prepareAes256Password(password));
    expect([error.code, error.message]).toEqual([code, message]);
  });

  it('holds the unstable table as 85 sorted ranges of 727 code points', () => {
    let count = 0;
    for (let i = 0; i < UNSTABLE_CHARACTERS.length; i += 2) {
      expect(UNSTABLE_CHARACTERS[i]).toBeLessThanOrEqual(UNSTABLE_CHARACTERS[i + 1]);
      if (i > 0) expect(UNSTABLE_CHARACTERS[i]).toBeGreaterThan(UNSTABLE_CHARACTERS[i - 1] + 1);
      count += UNSTABLE_CHARACTERS[i + 1] - UNSTABLE_CHARACTERS[i] + 1;
    }
    expect([UNSTABLE_CHARACTERS.length / 2, count]).toEqual([85, 727]);
  });

  it('lists only code points unassigned in Unicode 3.2 that NFKC changes today', () => {
    const misfits: string[] = [];
    for (let i = 0; i < UNSTABLE_CHARACTERS.length; i += 2) {
      for (let cp = UNSTABLE_CHARACTERS[i]; cp <= UNSTABLE_CHARACTERS[i + 1]; cp++) {
        const char = String.fromCodePoint(cp);
        if (!inRanges(TABLE_A_1, cp) || char.normalize('NFKC') === char) misfits.push(cp.toString(16));
      }
    }
    expect(misfits).toEqual([]);
  });
});

describe('padRc4Password', () => {
  const padded = (...head: number[]) => {
    const out = new Uint8Array(32);
    out.set(head);
    out.set(PASSWORD_PADDING.subarray(0, 32 - head.length), head.length);
    return out;
  };

  it.each([
    ['empty gives the padding string', '', PASSWORD_PADDING],
    ['euro sign', '\u20ac', padded(0xa0)],
    ['e acute', '\u00e9', padded(0xe9)],
    ['ligature fi', '\ufb01', padded(0x93)],
    ['breve', '\u02d8', padded(0x18)],
    ['U+0017', '\u0017', padded(0x17)],
    ['ASCII', 'ab', padded(0x61, 0x62)],
  ])('%s', (_, password, expected) => {
    expect(padRc4Password(password)).toEqual(expected);
  });

  it('keeps only the first 32 of 40 characters', () => {
    const shared = 'abcdefghijklmnopqrstuvwxyz012345';
    expect(padRc4Password(shared + '67890123')).toEqual(utf8(shared));
    expect(padRc4Password(shared + 'ZZZZZZZZ')).toEqual(padRc4Password(shared + '67890123'));
  });

  it.each([
    ['Greek letter', '\u03b1'],
    ['U+0016', '\u0016'],
    ['DEL', '\u007f'],
    ['no-break space', '\u00a0'],
    ['soft hyphen', '\u00ad'],
    ['astral character', '\u{1f600}'],
  ])('refuses %s', (_, password) => {
    const error = failure(() => padRc4Password('ok' + password));
    expect(error.code).toBe('UNSUPPORTED_PASSWORD_CHARACTER');
    expect(error.message).toBe(
      `The character "${password}" cannot be used in an RC4 password — the legacy PDF security handler only supports the PDFDocEncoding character set. Use AES-256 encryption, which supports the full Unicode range.`,
    );
  });
});
