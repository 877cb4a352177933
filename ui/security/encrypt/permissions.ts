import type { EncryptPdfOptions } from './types';

/** Permission bits of the standard security handler, by the option that grants each. */
export const PERMISSION_BITS = {
  allowPrinting: 4, // PRINT, bit 3
  allowModifying: 8, // MODIFY, bit 4
  allowCopying: 16, // COPY, bit 5
  allowAnnotating: 32, // ANNOTATE, bit 6
  allowFillingForms: 256, // FILL_FORMS, bit 9
  allowExtraction: 512, // EXTRACT, bit 10
  allowAssembly: 1024, // ASSEMBLE, bit 11
  allowHighQualityPrint: 2048, // PRINT_HIGH_QUALITY, bit 12
} as const;

// Bits 7, 8 and 13 to 32 set; every permission bit clear.
const NO_PERMISSIONS = -3904;

/** The signed 32-bit P value: only an explicit false withholds a permission. */
export function permissionValue(options: EncryptPdfOptions): number {
  let p = NO_PERMISSIONS;
  for (const [key, bit] of Object.entries(PERMISSION_BITS)) {
    if (options[key as keyof typeof PERMISSION_BITS] !== false) p |= bit;
  }
  return p;
}
