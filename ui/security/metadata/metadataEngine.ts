// Reading and writing the document information entries.
import { decodePDFRawStream, PDFDict, PDFDocument, PDFName, PDFRawStream, PDFRef } from 'pdf-lib';
import { failureText } from '../../shared/errors';
import { megabytesText } from '../../shared/fileRecords';
import { packetText, updatedXmp } from './xmpPacket';
import { loadPdf } from '../../shared/pdfLoad';

export interface MetadataFields {
  title: string;
  author: string;
  subject: string;
  keywords: string;
  creator: string;
  producer: string;
}

export interface MetadataConfig {
  updateModificationDate: boolean;
  removeXmpData: boolean;
}

export interface FileInformation {
  creationDate: string;
  modificationDate: string;
  fileSize: string;
}

declare module '../../shared/events' {
  interface BusEvents {
    'request-clear-metadata': undefined;
    'request-reset-metadata': undefined;
    'start-save-metadata': MetadataConfig;
  }
}

export const emptyFields = (): MetadataFields => ({ title: '', author: '', subject: '', keywords: '', creator: '', producer: '' });
export const initialMetadataConfig = (): MetadataConfig => ({ updateModificationDate: true, removeXmpData: false });
export const NO_FILE_INFORMATION: FileInformation = { creationDate: '-', modificationDate: '-', fileSize: '-' };

/** Loading and saving leave every information entry as it is. */
export const loadForMetadata = (bytes: Uint8Array) => loadPdf(bytes, { updateMetadata: false });

/** The writing library refuses encrypted documents with this failure (known by its text, which survives a worker). */
export const isEncryptedFailure = (error: unknown) => /\bis encrypted\b/.test(failureText(error));

export const PASSWORD_NOTICE = 'This document is password-protected: its properties cannot be read or saved here.';

/**
 * Takes out the writing library's own credit: its name (in any case) and a
 * parenthesised text right after it or after white space, up to the first ")".
 */
export const withoutLibraryCredit = (text: string) => text.replace(/pdf-lib(\s*\([^)]*\))?/gi, '').trim();

export function readFields(doc: PDFDocument): MetadataFields {
  return {
    title: doc.getTitle() ?? '',
    author: doc.getAuthor() ?? '',
    subject: doc.getSubject() ?? '',
    keywords: doc.getKeywords() ?? '',
    creator: withoutLibraryCredit(doc.getCreator() ?? ''),
    producer: withoutLibraryCredit(doc.getProducer() ?? ''),
  };
}

/** Rejects when a date entry is not a valid PDF date. */
export function readFileInformation(doc: PDFDocument, byteLength: number, dateText = (date: Date) => date.toLocaleString()): FileInformation {
  const shown = (date: Date | undefined) => (date ? dateText(date) : 'Unknown');
  return {
    creationDate: shown(doc.getCreationDate()),
    modificationDate: shown(doc.getModificationDate()),
    fileSize: megabytesText(byteLength),
  };
}

/** Cut at every ",", trimmed, empty pieces dropped. */
export const keywordList = (keywords: string) =>
  keywords
    .split(',')
    .map((word) => word.trim())
    .filter((word) => word !== '');

/**
 * The document's XML metadata: taken out of the file when asked, object and
 * all; otherwise given the values just written to the information entries, so
 * viewers that prefer it cannot show the old ones.
 */
function settleXmp(doc: PDFDocument, fields: MetadataFields, config: MetadataConfig, modified: Date | undefined) {
  const ref = doc.catalog.get(PDFName.of('Metadata'));
  if (config.removeXmpData) {
    doc.catalog.delete(PDFName.of('Metadata'));
    if (ref instanceof PDFRef) doc.context.delete(ref);
    return;
  }
  if (!(ref instanceof PDFRef)) return;
  const stream = doc.context.lookup(ref);
  if (!(stream instanceof PDFRawStream)) return;
  const text = updatedXmp(packetText(decodePDFRawStream(stream).decode()), {
    title: fields.title,
    author: fields.author,
    subject: fields.subject,
    keywords: keywordList(fields.keywords),
    creator: fields.creator,
    producer: fields.producer,
    modified,
  });
  // Left uncompressed, as packets are, so tools that scan for them find the new one.
  doc.context.assign(ref, doc.context.stream(new TextEncoder().encode(text), { Type: 'Metadata', Subtype: 'XML' }));
}

/** Every information entry goes, the ones the form does not show included (dates, /Trapped, a typesetter's banner). */
function dropInformation(doc: PDFDocument) {
  const info = doc.context.lookup(doc.context.trailerInfo.Info);
  if (!(info instanceof PDFDict)) return;
  for (const key of info.keys()) info.delete(key);
}

/**
 * A copy of the source with the six entries set to the form's texts (empty ones
 * written empty) and everything else kept, unless the form was cleared: then
 * no other entry stays. The modification date becomes `now` when asked; the
 * XML metadata follows the entries, or goes when asked.
 */
export async function writeMetadata(
  source: Uint8Array,
  fields: MetadataFields,
  config: MetadataConfig,
  now = new Date(),
  cleared = false,
): Promise<Uint8Array> {
  const doc = await loadForMetadata(source);
  if (cleared) dropInformation(doc);
  doc.setTitle(fields.title);
  doc.setAuthor(fields.author);
  doc.setSubject(fields.subject);
  doc.setKeywords(keywordList(fields.keywords));
  doc.setCreator(fields.creator);
  doc.setProducer(fields.producer);
  if (config.updateModificationDate) doc.setModificationDate(now);
  settleXmp(doc, fields, config, config.updateModificationDate ? now : undefined);
  return doc.save();
}
