import { readFileSync } from 'node:fs';
import { PDFDocument, PDFName, PDFString } from 'pdf-lib';
import { deflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { qpdfCheck, run, writeTemp } from '../../testing/watermarkTestSupport';
import {
  emptyFields,
  isEncryptedFailure,
  keywordList,
  loadForMetadata,
  readFields,
  readFileInformation,
  withoutLibraryCredit,
  writeMetadata,
  type MetadataFields,
} from './metadataEngine';

const CREDIT = 'pdf-lib (https://github.com/Hopding/pdf-lib)';
const NS = {
  dc: 'http://purl.org/dc/elements/1.1/',
  pdf: 'http://ns.adobe.com/pdf/1.3/',
  xmp: 'http://ns.adobe.com/xap/1.0/',
  xmpMM: 'http://ns.adobe.com/xap/1.0/mm/',
};
/**
 * A packet as producers write them: values in element and attribute form, over
 * two descriptions, Dublin Core under a prefix of its own, and a property the
 * tool does not edit.
 */
const XMP = `<?xpacket begin="\u{feff}" id="W5M0MpCehiHzreSzNTczkc9d"?>
<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
 <rdf:Description rdf:about="" xmlns:pdf="${NS.pdf}" xmlns:xmp="${NS.xmp}" xmlns:xmpMM="${NS.xmpMM}"
   pdf:Producer="Old producer" xmp:CreatorTool='Old tool' xmpMM:DocumentID="uuid:kept-7">
  <pdf:Keywords>old words</pdf:Keywords>
  <xmp:ModifyDate>2001-01-01T00:00:00Z</xmp:ModifyDate>
 </rdf:Description>
 <rdf:Description rdf:about="" xmlns:d="${NS.dc}">
  <d:title><rdf:Alt><rdf:li xml:lang="x-default">Old XMP title</rdf:li></rdf:Alt></d:title>
  <d:creator><rdf:Seq><rdf:li>Old author</rdf:li></rdf:Seq></d:creator>
  <d:subject><rdf:Bag><rdf:li>old</rdf:li><rdf:li>words</rdf:li></rdf:Bag></d:subject>
  <d:description/>
 </rdf:Description>
</rdf:RDF></x:xmpmeta>
<?xpacket end="w"?>`;

/**
 * A one-page document with the given information entries (raw strings, so dates
 * may be bad) and an XML metadata stream (the given one, compressed when asked).
 */
async function makeSource(info: Record<string, string> = {}, { xmp = XMP as string | null, compressed = false } = {}): Promise<Uint8Array> {
  const doc = await PDFDocument.create({ updateMetadata: false });
  doc.addPage([200, 200]);
  const dict = doc.context.obj({});
  for (const [key, value] of Object.entries(info)) dict.set(PDFName.of(key), PDFString.of(value));
  doc.context.trailerInfo.Info = doc.context.register(dict);
  if (xmp !== null) {
    const bytes = new TextEncoder().encode(xmp);
    const stream = compressed
      ? doc.context.stream(deflateSync(bytes), { Type: 'Metadata', Subtype: 'XML', Filter: 'FlateDecode' })
      : doc.context.stream(bytes, { Type: 'Metadata', Subtype: 'XML' });
    doc.catalog.set(PDFName.of('Metadata'), doc.context.register(stream));
  }
  return doc.save();
}

/** The whole file with every stream unpacked by qpdf, unused objects kept, as text to search. */
function unpackedText(path: string): string {
  const unpacked = `${path}.qdf.pdf`;
  run('qpdf', ['--qdf', '--preserve-unreferenced', '--object-streams=disable', '--decode-level=all', path, unpacked]);
  return readFileSync(unpacked, 'utf8');
}

/**
 * Every value xmllint finds for one property of the file's packet (as pdfinfo
 * reads it), in element or attribute form; list values joined by "|".
 */
function xmpValues(path: string, ns: string, name: string): string[] {
  const packet = writeTemp(new TextEncoder().encode(run('pdfinfo', ['-meta', path])), 'packet.xml');
  run('xmllint', ['--noout', packet]);
  const match = `[namespace-uri()='${ns}' and local-name()='${name}']`;
  const count = Number(run('xmllint', ['--xpath', `count(//*${match} | //@*${match})`, packet]));
  const values: string[] = [];
  for (let i = 1; i <= count; i++) {
    const node = `(//*${match} | //@*${match})[${i}]`;
    const items = Number(run('xmllint', ['--xpath', `count(${node}//*[local-name()='li'])`, packet]));
    if (items === 0) values.push(run('xmllint', ['--xpath', `string(${node})`, packet]).trim());
    else {
      const list = Array.from({ length: items }, (_, k) => run('xmllint', ['--xpath', `string((${node}//*[local-name()='li'])[${k + 1}])`, packet]).trim());
      values.push(list.join('|'));
    }
  }
  return values;
}

/** The information dictionary as mupdf shows it, entry by entry (undefined when missing). */
function infoEntries(path: string): Record<string, string> {
  const shown = run('mutool', ['show', path, 'trailer/Info']);
  const entries: Record<string, string> = {};
  for (const match of shown.matchAll(/\/([\w.]+)\s+(\([^)]*\)|<[0-9A-Fa-f]*>)/g)) entries[match[1]] = match[2];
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
    // Viewers that prefer the XML metadata see the same title.
    expect(xmpValues(path, NS.dc, 'title')).toEqual(['Ünïcode title']);
  });

  it.each([
    [true, ['Author', 'Creator', 'Keywords', 'ModDate', 'Producer', 'Subject', 'Title']],
    [false, ['Author', 'Creator', 'CreationDate', 'Keywords', 'ModDate', 'PTEX.Fullbanner', 'Producer', 'Subject', 'Title', 'Trapped']],
  ])('with the form cleared (%s), writes the six entries present and empty and drops every other entry only then', async (cleared, keys) => {
    const source = await makeSource({ Title: 'Gone', Author: 'Gone', 'PTEX.Fullbanner': 'This is pdfTeX', Trapped: 'False', CreationDate: 'D:20200102030405Z' });
    const path = writeTemp(await writeMetadata(source, emptyFields(), { updateModificationDate: true, removeXmpData: false }, NOW, cleared));
    qpdfCheck(path);
    const entries = infoEntries(path);
    expect(Object.keys(entries).sort()).toEqual([...keys].sort());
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

  it.each([
    ['a plain packet', false],
    ['a compressed packet', true],
  ])('writes the new values into %s, replacing the old ones and keeping the rest', async (_, compressed) => {
    const source = await makeSource({ Title: 'Old' }, { compressed });
    const typed = fields({ title: 'Fish & <Chips> "2"', author: 'Grace', keywords: 'alpha, beta', creator: 'Korvel', producer: 'Brannock press' });
    const path = writeTemp(await writeMetadata(source, typed, { updateModificationDate: true, removeXmpData: false }, NOW));
    qpdfCheck(path);
    expect(xmpValues(path, NS.dc, 'title')).toEqual(['Fish & <Chips> "2"']);
    expect(xmpValues(path, NS.dc, 'creator')).toEqual(['Grace']);
    expect(xmpValues(path, NS.dc, 'subject')).toEqual(['alpha|beta']);
    // An empty subject leaves no description, so readers fall back to the empty entry.
    expect(xmpValues(path, NS.dc, 'description')).toEqual([]);
    expect(xmpValues(path, NS.pdf, 'Keywords')).toEqual(['alpha beta']);
    expect(xmpValues(path, NS.pdf, 'Producer')).toEqual(['Brannock press']);
    expect(xmpValues(path, NS.xmp, 'CreatorTool')).toEqual(['Korvel']);
    expect(xmpValues(path, NS.xmp, 'ModifyDate')).toEqual(['2026-02-03T04:05:06Z']);
    expect(xmpValues(path, NS.xmpMM, 'DocumentID')).toEqual(['uuid:kept-7']);
    const file = unpackedText(path);
    for (const old of ['Old XMP title', 'Old author', 'Old producer', 'Old tool', 'old words', '2001-01-01']) expect(file, old).not.toContain(old);
  });

  it('keeps the packet\'s modification date when the date is not updated', async () => {
    const path = writeTemp(await writeMetadata(await makeSource(), fields({ title: 'T' }), { updateModificationDate: false, removeXmpData: false }, NOW));
    expect(xmpValues(path, NS.xmp, 'ModifyDate')).toEqual(['2001-01-01T00:00:00Z']);
  });

  it.each([
    ['a packet without an RDF body', '<?xpacket begin=""?><x:xmpmeta xmlns:x="adobe:ns:meta/"><dc:title>Old XMP title</dc:title></x:xmpmeta><?xpacket end="w"?>'],
  ])('replaces %s by a sound one with the new values', async (_, xmp) => {
    const path = writeTemp(await writeMetadata(await makeSource({}, { xmp }), fields({ title: 'New' }), { updateModificationDate: false, removeXmpData: false }, NOW));
    expect(xmpValues(path, NS.dc, 'title')).toEqual(['New']);
    expect(unpackedText(path)).not.toContain('Old XMP title');
  });

  it('adds no packet to a document that had none', async () => {
    const path = writeTemp(await writeMetadata(await makeSource({}, { xmp: null }), fields({ title: 'New' }), { updateModificationDate: true, removeXmpData: false }, NOW));
    expect(run('pdfinfo', ['-meta', path]).trim()).toBe('');
    expect(pdfinfo(path).Title).toBe('New');
  });

  it.each([false, true])('when asked, takes the XML metadata out of the file, object and all (compressed: %s)', async (compressed) => {
    const path = writeTemp(await writeMetadata(await makeSource({}, { compressed }), fields({ title: 'New' }), { updateModificationDate: true, removeXmpData: true }, NOW));
    qpdfCheck(path);
    expect(run('pdfinfo', ['-meta', path])).not.toContain('xmpmeta');
    const file = unpackedText(path);
    for (const gone of ['xmpmeta', 'Old XMP title', 'uuid:kept-7', '/Metadata']) expect(file, gone).not.toContain(gone);
    expect(pdfinfo(path).Title).toBe('New');
  });

  it.each([
    ['an encrypted source', () => writeEncrypted(), true],
    ['a damaged source', async () => new TextEncoder().encode('%PDF-1.4 broken'), false],
  ])('refuses %s, saying whether it is password-protected', async (_, make, encrypted) => {
    const bytes = await make();
    const failure = await writeMetadata(bytes, emptyFields(), { updateModificationDate: true, removeXmpData: false }).then(() => null, (error: unknown) => error);
    expect(failure).not.toBeNull();
    expect(isEncryptedFailure(failure)).toBe(encrypted);
    if (encrypted) await expect(loadForMetadata(bytes).catch(isEncryptedFailure)).resolves.toBe(true);
  });
});

async function writeEncrypted(): Promise<Uint8Array> {
  const plain = writeTemp(await makeSource({ Title: 'x' }), 'plain.pdf');
  const locked = `${plain}.locked.pdf`;
  run('qpdf', ['--encrypt', 'user', 'owner', '256', '--', plain, locked]);
  return new Uint8Array(readFileSync(locked));
}
