export type PasswordEncodingErrorCode =
  | 'UNSUPPORTED_PASSWORD_CHARACTER'
  | 'UNSTABLE_PASSWORD_CHARACTER'
  | 'PROHIBITED_PASSWORD_CHARACTER'
  | 'BIDIRECTIONAL_PASSWORD';

/** A password that cannot be turned into the bytes the security handler hashes. */
export class PasswordEncodingError extends Error {
  readonly code: PasswordEncodingErrorCode;

  constructor(code: PasswordEncodingErrorCode, message: string) {
    super(message);
    this.name = 'PasswordEncodingError';
    this.code = code;
  }
}

/** The source already carries an encryption dictionary. */
export class AlreadyEncryptedError extends Error {
  readonly code = 'ALREADY_ENCRYPTED';

  constructor() {
    super(
      'This PDF is already password-protected. Remove the existing protection before applying new encryption.',
    );
    this.name = 'AlreadyEncryptedError';
  }
}
