// Steps every tool takes with a document record.
import { readFile, type DocumentRecord } from '../platform/host';

export type { DocumentRecord };

/** Records are the same document when their whole paths are equal. */
export const sameDocument = (a: DocumentRecord | null | undefined, b: DocumentRecord | null | undefined) =>
  !!a && !!b && a.full_path === b.full_path;

/** The document's stored bytes, read through the host. */
export const readDocument = (doc: DocumentRecord) => readFile(doc.full_path);
