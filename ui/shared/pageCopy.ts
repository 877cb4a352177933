// New documents built from copied pages ("Split", "Extract Pages", "Arrange
// Pages"): only the pages and what they refer to, nothing of the source's
// document level, and our credit in Creator and Producer.
import { PDFDocument } from 'pdf-lib';

export const CREDIT = 'Brannock';

/** The writing library's default load; an encrypted or damaged file is refused here. */
export const loadSourcePdf = (bytes: Uint8Array) => PDFDocument.load(bytes);

/** An empty document; the library's defaults date it now. */
export const createPdf = () => PDFDocument.create();

export async function saveWithCredit(doc: PDFDocument): Promise<Uint8Array> {
  doc.setCreator(CREDIT);
  doc.setProducer(CREDIT);
  return doc.save();
}

/** A new document holding copies of the source pages at `indices` (first page 0), in that order. */
export async function copyPagesToNewPdf(source: PDFDocument, indices: number[]): Promise<Uint8Array> {
  const doc = await createPdf();
  for (const page of await doc.copyPages(source, indices)) doc.addPage(page);
  return saveWithCredit(doc);
}
