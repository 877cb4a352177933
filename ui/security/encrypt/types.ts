export type EncryptionAlgorithm = 'AES-256' | 'RC4';

export interface EncryptPdfOptions {
  /** "AES-256" (the default) or "RC4". */
  algorithm?: EncryptionAlgorithm | string;
  /** Defaults to the user password; an empty text counts as none. */
  ownerPassword?: string;
  allowPrinting?: boolean;
  allowModifying?: boolean;
  allowCopying?: boolean;
  allowAnnotating?: boolean;
  allowFillingForms?: boolean;
  allowExtraction?: boolean;
  allowAssembly?: boolean;
  allowHighQualityPrint?: boolean;
}
