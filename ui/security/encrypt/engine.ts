// What other engines use of Encrypt's, and its table in the engine worker: no
// views, so a worker may import it.
import { byArgs } from '../../shared/engineCalls';
import { isProtected, securedCopy, type EncryptEngines } from './encryptTool';

export { encryptDocument, encryptPdf } from './encryptPdf';
export { AlreadyEncryptedError, PasswordEncodingError, type PasswordEncodingErrorCode } from './errors';
export { padRc4Password, prepareAes256Password, PASSWORD_PADDING } from './password';
export { PERMISSION_BITS, permissionValue } from './permissions';
export type { EncryptionAlgorithm, EncryptPdfOptions } from './types';

/** The protection check and the secured copy. */
export const encryptEngines = {
  isProtected: /* @__PURE__ */ byArgs(isProtected),
  securedCopy: /* @__PURE__ */ byArgs(securedCopy),
} satisfies EncryptEngines;
