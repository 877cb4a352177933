// Failures reach the tools in two forms: library errors as Error objects and
// host failures as the host's bare error text.

/** The failure's own text: its message, or the host's text itself. */
export const failureText = (error: unknown) =>
  typeof error === 'string' ? error : error instanceof Error ? error.message : String(error);

/** Raised by a tool that will not rewrite a file it cannot decrypt. */
export class PasswordProtectedError extends Error {
  override name = 'PasswordProtectedError';
  constructor() {
    super('the document is password-protected');
  }
}

/** Raised where a file loads but has no page tree a tool could work on. */
export class DamagedFileError extends Error {
  override name = 'DamagedFileError';
  constructor() {
    super('the file is damaged or is not a PDF');
  }
}

/** Raised where a text has a character that none of the program's fonts can draw. */
export class MissingGlyphError extends Error {
  override name = 'MissingGlyphError';
  constructor(readonly character: string) {
    const code = character.codePointAt(0)!.toString(16).toUpperCase().padStart(4, '0');
    super(`the text has the character "${character}" (U+${code}), which none of the program's fonts can draw`);
  }
}

/** The failure came from a password-protected file: a tool refused it, or a library wanted a password. */
export const isPasswordProtected = (error: unknown) =>
  error instanceof PasswordProtectedError ||
  (error instanceof Error && (error.name === 'PasswordException' || error.name === 'EncryptedPDFError')) ||
  // pdf-lib's refusal to load an encrypted file without ignoring its encryption
  /^Input document to `PDFDocument.load` is encrypted/.test(failureText(error));

// The writing and rendering libraries' words for a file they cannot parse.
const DAMAGED = /Failed to parse PDF document|No PDF header found|Invalid PDF structure|Invalid root reference|Expected instance of PDF|Unexpected end of data/i;

/**
 * A failure in words a user understands: a password-protected or damaged file
 * says so, a host failure keeps the host's own text, anything else its message.
 */
export function describeFailure(error: unknown): string {
  if (isPasswordProtected(error)) return 'the document is password-protected';
  const text = failureText(error);
  if (DAMAGED.test(text) || (error instanceof Error && ['InvalidPDFException', 'DamagedFileError'].includes(error.name))) return 'the file is damaged or is not a PDF';
  return text || 'unknown error';
}

/** What a tool that rewrites a file's bytes says when the file is password-protected. */
export const PASSWORD_PROTECTED = 'The document is password-protected, so this tool cannot rewrite it.';

/**
 * What a tool that rewrites the file tells the user of a failure: a
 * password-protected source by name, a character it cannot draw with the
 * character, else its own text.
 */
export function failureNotice(error: unknown, generic: string): string {
  if (isPasswordProtected(error)) return PASSWORD_PROTECTED;
  // By name: the error may have crossed from a worker.
  if (error instanceof Error && error.name === 'MissingGlyphError') return `${generic}: ${error.message}.`;
  return generic;
}

/** A start request refused because the tool's document failed to load: what it shows is not that document. */
export const loadFailedRefusal = (loadError: string) => `${loadError} Nothing was started: choose a document that can be opened.`;
