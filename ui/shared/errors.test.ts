import { EncryptedPDFError } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { failureNotice, MissingGlyphError, PASSWORD_PROTECTED, PasswordProtectedError } from './errors';

describe('failure notices of tools that rewrite the file', () => {
  it.each([
    ['the writing library refusing an encrypted file', new EncryptedPDFError(), PASSWORD_PROTECTED],
    ['that refusal after it crossed a worker as text', 'Input document to `PDFDocument.load` is encrypted. You can use ...', PASSWORD_PROTECTED],
    ['the rendering library asking for a password', Object.assign(new Error('No password given'), { name: 'PasswordException' }), PASSWORD_PROTECTED],
    ['a tool refusing a protected file', new PasswordProtectedError(), PASSWORD_PROTECTED],
    ['a character no font has', new MissingGlyphError('\ue000'), 'Failed.: the text has the character "\ue000" (U+E000), which none of the program\'s fonts can draw.'],
    ['that character after it crossed a worker', Object.assign(new Error('the text has the character "x"'), { name: 'MissingGlyphError' }), 'Failed.: the text has the character "x".'],
    ['any other failure', new Error('disk full'), 'Failed.'],
    ['a host failure text', 'permission denied', 'Failed.'],
  ])('%s', (_, error, notice) => {
    expect(failureNotice(error, 'Failed.')).toBe(notice);
  });
});
