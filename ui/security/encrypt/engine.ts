// What other engines use of Encrypt's: no views, so a worker may import it.
export { encryptDocument, encryptPdf } from './encryptPdf';
export { AlreadyEncryptedError, PasswordEncodingError, type PasswordEncodingErrorCode } from './errors';
export { padRc4Password, prepareAes256Password, PASSWORD_PADDING } from './password';
export { PERMISSION_BITS, permissionValue } from './permissions';
export type { EncryptionAlgorithm, EncryptPdfOptions } from './types';
