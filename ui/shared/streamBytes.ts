// A stream's data with its filters undone, for the engines that read content.
import { decodePDFRawStream, PDFFlateStream, PDFRawStream, type PDFObject } from 'pdf-lib';

/** A stream's data, unpacked; null when it cannot be. */
export const streamBytes = (stream: PDFObject | undefined): Uint8Array | null => {
  // Streams this program made are held unencoded.
  if (stream instanceof PDFFlateStream) return stream.getUnencodedContents();
  if (!(stream instanceof PDFRawStream)) return null;
  try {
    return decodePDFRawStream(stream).decode();
  } catch {
    return null;
  }
};
