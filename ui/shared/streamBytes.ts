// A stream's data with its filters undone, for the engines that read content.
import { decodePDFRawStream, PDFArray, PDFFlateStream, PDFName, PDFRawStream, type PDFObject } from 'pdf-lib';
import { inflate } from './compactSave';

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

/** A stream's data unpacked: by the platform when it is plain deflate, else by the library. */
export async function unpacked(stream: PDFRawStream): Promise<Uint8Array> {
  const filter = stream.dict.get(PDFName.of('Filter'));
  const plain = filter === PDFName.of('FlateDecode') || (filter instanceof PDFArray && filter.size() === 1 && filter.get(0) === PDFName.of('FlateDecode'));
  if (plain && stream.dict.get(PDFName.of('DecodeParms')) === undefined) {
    try {
      return await inflate(stream.contents);
    } catch {
      // Damaged or cut short: the library's decoder reads what it can.
    }
  }
  return decodePDFRawStream(stream).decode();
}

/** As streamBytes, unpacked by the platform where it can: for many streams at once. */
export async function unpackedBytes(stream: PDFObject | undefined): Promise<Uint8Array | null> {
  if (!(stream instanceof PDFRawStream)) return streamBytes(stream);
  try {
    return await unpacked(stream);
  } catch {
    return null;
  }
}
