import { readFileSync } from 'node:fs';
import { PDFDocument, PDFName, PDFString } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { run, writeTemp } from '../../testing/watermarkTestSupport';
import {
  emptyFields,
  keywordList,
  loadForMetadata,
  readFields,
  readFileInformation,
  withoutLibraryCredit,
  writeMetadata,
  type MetadataFields,
} from './metadataEngine';

const CREDIT = 'pdf-lib (https://github.com/Hopding/pdf-lib)';
const XMP = '<?xpacket begin=""?><x:xmpmeta xmlns:x="adobe:ns:meta/"><dc:title>Old XMP title</dc:title></x:xmpmeta><?xpacket end="w"?>';

/** A one-page document with the given information entries (raw strings, so dates may be bad) and an XML metadata stream. */
async function makeSource(info: Record<string, string> = {}): Promise<Uint8Array> {
  const doc = await PDFDocument.create({ updateMetadata: false });
  doc.addPage([200, 200]);
  const dict = doc.context.obj({});
  for (const [key, value] of Object.entries(info)) dict.set(PDFName.of(key), PDFString.of(value));
  doc.context.trailerInfo.Info = doc.context.register(dict);
  doc.catalog.set(PDFName.of('Metadata'), doc.context.register(doc.context.stream(XMP, { Type: 'Metadata', Subtype: 'XML' })));
  return doc.save();
}

/** The information dictionary as mupdf shows it, entry by entry (undefined when missing). */
function infoEntries(path: string): Record<string, string> {
  const shown = run('mutool', ['show', path, 'trailer/Info']);
  const entries: Record<string, string> = {};
  for (const match of shown.matchAll(/\/(\w+)\s+(\([^)]*\)|<[0-9A-Fa-f]*>)/g)) entries[match[1]] = match[2];
  return entries;
}

/** pdfinfo's decoded fields. */
function pdfinfo(path: string): Record<string, string> {
  return Object.fromEntries(
    run('pdfinfo', ['-isodates', path])
      .split('\n')
      .filter((line) => line.includes(':'))
      .map((line) => [line.slice(0, line.indexOf(':')), line.slice(line.indexOf(':') + 1).trim()]),
  );
}

const fields = (changes: Partial<MetadataFields> = {}): MetadataFields => ({ ...emptyFields(), ...changes });
const NOW = new Date('2026-02-03T04:05:06.789Z');

describe('reading', () => {
  it.each([
    [CREDIT, ''],
    [`Writer 2.1 ${CREDIT}`, 'Writer 2.1'],
    ['  PDF-LIB(x) and more  ', 'and more'],
    ['pdf-lib', ''],
    ['Made with pdf-lib  (a) (b)', 'Made with  (b)'],
    ['Ghostscript 10', 'Ghostscript 10'],
  ])('%j is shown as %j', (stored, shown) => expect(withoutLibraryCredit(stored)).toBe(shown));

  it('reads the six texts, cleaning Creator and Producer, and the dates', async () => {
    const source = await makeSource({
      Title: 'Annual (draft)',
      Author: 'Ada',
      Keywords: 'a b',
      Creator: CREDIT,
      Producer: `Typesetter ${CREDIT}`,
      CreationDate: 'D:20200102030405Z',
    });
    const doc = await loadForMetadata(source);
    expect(readFields(doc)).toEqual({ title: 'Annual (draft)', author: 'Ada', subject: '', keywords: 'a b', creator: '', producer: 'Typesetter' });
    expect(readFileInformation(doc, 1572864, (d) => d.toISOString())).toEqual({
      creationDate: '2020-01-02T03:04:05.000Z',
      modificationDate: 'Unknown',
      fileSize: '1.50 MB',
    });
    expect(readFileInformation(doc, 1000).fileSize).toBe('0.00 MB');
  });

  it('takes the texts but fails on a date that is not a PDF date', async () => {
    const doc = await loadForMetadata(await makeSource({ Title: 'Kept', ModDate: 'yesterday' }));
    expect(readFields(doc).title).toBe('Kept');
    expect(() => readFileInformation(doc, 10)).toThrow();
  });
});

describe('writing, judged by pdfinfo, mupdf and qpdf', () => {
  it.each([
    ['finance, report, 2026...', ['finance', 'report', '2026...'], 'finance report 2026...'],
    [' , ,,  ', [], ''],
    ['one', ['one'], 'one'],
  ])('keywords %j are stored as %j', async (typed, list, stored) => {
    expect(keywordList(typed)).toEqual(list);
    const path = writeTemp(await writeMetadata(await makeSource(), fields({ keywords: typed }), { updateModificationDate: false, removeXmpData: false }));
    expect(infoEntries(path).Keywords).toBeDefined();
    expect(pdfinfo(path).Keywords ?? '').toBe(stored);
  });

  it('writes the typed texts and the time of saving, keeps the creation date and the rest of the file', async () => {
    const source = await makeSource({ Title: 'Old', CreationDate: 'D:20200102030405Z', ModDate: 'D:20210101000000Z', Trapped: 'x' });
    const typed = fields({ title: 'Ünïcode title', author: 'Grace', subject: 'Tax', keywords: 'x, y', creator: 'Korvel', producer: 'Brannock press' });
    const path = writeTemp(await writeMetadata(source, typed, { updateModificationDate: true, removeXmpData: false }, NOW));
    run('qpdf', ['--check', path]);
    expect(pdfinfo(path)).toMatchObject({
      Title: 'Ünïcode title',
      Author: 'Grace',
      Subject: 'Tax',
      Keywords: 'x y',
      Creator: 'Korvel',
      Producer: 'Brannock press',
      CreationDate: '2020-01-02T03:04:05Z',
      ModDate: '2026-02-03T04:05:06Z',
    });
    expect(infoEntries(path).ModDate).toBe('(D:20260203040506Z)');
    expect(infoEntries(path).Trapped).toBe('(x)');
    expect(run('pdfinfo', ['-meta', path])).toContain('Old XMP title');
  });

  it('after clearing, writes all six entries present and empty', async () => {
    const path = writeTemp(await writeMetadata(await makeSource({ Title: 'Gone', Author: 'Gone' }), emptyFields(), { updateModificationDate: true, removeXmpData: false }, NOW));
    const entries = infoEntries(path);
    for (const key of ['Title', 'Author', 'Subject', 'Keywords', 'Creator', 'Producer']) expect(entries[key], key).toMatch(/^<(FEFF)?>$/i);
    expect(entries.ModDate).toBe('(D:20260203040506Z)');
  });

  it.each([
    [{ ModDate: 'D:20210101000000Z' }, '(D:20210101000000Z)'],
    [{}, undefined],
  ])('without the date update keeps the modification date %j as %s', async (info, kept) => {
    const path = writeTemp(await writeMetadata(await makeSource(info), fields({ title: 'T' }), { updateModificationDate: false, removeXmpData: false }, NOW));
    expect(infoEntries(path).ModDate).toBe(kept);
  });

  it('strips the XML metadata when asked', async () => {
    const path = writeTemp(await writeMetadata(await makeSource(), fields({ title: 'New' }), { updateModificationDate: true, removeXmpData: true }, NOW));
    run('qpdf', ['--check', path]);
    expect(run('pdfinfo', ['-meta', path])).not.toContain('xmpmeta');
    expect(pdfinfo(path).Title).toBe('New');
  });

  it.each([
    ['an encrypted source', () => writeEncrypted()],
    ['a damaged source', async () => new TextEncoder().encode('%PDF-1.4 broken')],
  ])('refuses %s', async (_, make) => {
    await expect(writeMetadata(await make(), emptyFields(), { updateModificationDate: true, removeXmpData: false })).rejects.toThrow();
  });
});

async function writeEncrypted(): Promise<Uint8Array> {
  const plain = writeTemp(await makeSource({ Title: 'x' }), 'plain.pdf');
  const locked = `${plain}.locked.pdf`;
  run('qpdf', ['--encrypt', 'user', 'owner', '256', '--', plain, locked]);
  return new Uint8Array(readFileSync(locked));
}
