// The load that reads objects when asked must see the file exactly as the
// whole-file load does, in every way a file lays out its cross-reference.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { PDFDocument, PDFRef, type PDFObject } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { makeStreamEndsPdf } from '../../tests/fixtures/streams/make.mjs';
import { makeLinkedPdf } from '../testing/linkedPdf';
import { run, scratch, writeTemp } from '../testing/mergeTestSupport';
import { pageTexts, qpdfCheck } from '../testing/testReaders';
import { loadOnDemand } from './onDemandLoad';
import { copyPagesToNewPdf, loadFailureReason, loadSourcePdf } from './pageCopy';
import { loadPdf } from './pdfLoad';

const folder = scratch();
let counter = 0;
const throughQpdf = (bytes: Uint8Array, args: string[]) => {
  const from = writeTemp(folder, `in-${++counter}.pdf`, bytes);
  const to = join(folder, `out-${counter}.pdf`);
  run('qpdf', [...args, from, to]);
  return new Uint8Array(readFileSync(to));
};

const textOf = (object: PDFObject) => {
  const bytes = new Uint8Array(object.sizeInBytes());
  object.copyBytesInto(bytes, 0);
  return Buffer.from(bytes).toString('latin1');
};
const everyObject = (doc: PDFDocument) => new Map(doc.context.enumerateIndirectObjects().map(([ref, object]) => [ref.toString(), textOf(object)]));

/** The file with an update appended: object `objectNumber` written anew as `change` makes its text, found through a new table that points back at the old one. */
function updated(bytes: Uint8Array, objectNumber: number, change: (body: string) => string): Uint8Array {
  const text = Buffer.from(bytes).toString('latin1');
  const body = change(new RegExp(`(?<![0-9])${objectNumber} 0 obj\\s*([\\s\\S]*?)\\s*endobj`).exec(text)![1]);
  const previous = Number(/startxref\s+(\d+)/.exec(text.slice(text.lastIndexOf('startxref')))![1]);
  const root = /\/Root (\d+ \d+ R)/.exec(text)![1];
  const size = Number(/\/Size (\d+)/.exec(text)![1]);
  const offset = text.length;
  let tail = `${objectNumber} 0 obj\n${body}\nendobj\n`;
  const xref = offset + tail.length;
  tail += `xref\n${objectNumber} 1\n${String(offset).padStart(10, '0')} 00000 n \n`;
  tail += `trailer\n<</Size ${size}/Root ${root}/Prev ${previous}>>\nstartxref\n${xref}\n%%EOF\n`;
  return new Uint8Array(Buffer.from(text + tail, 'latin1'));
}

/** The catalog (object 1, as qpdf numbers it) written again with a /PageMode. */
const updatedCatalog = (bytes: Uint8Array) => updated(bytes, 1, (body) => body.replace(/>>\s*$/, '/PageMode /UseOutlines >>'));

describe('loading objects when asked', () => {
  it.each<[string, () => Promise<Uint8Array>]>([
    ['packed objects and a cross-reference stream, as the writing library saves', () => makeLinkedPdf(6, { outline: true })],
    ['packed objects and a predicted cross-reference stream, as qpdf writes', async () => throughQpdf(await makeLinkedPdf(6, { outline: true }), ['--object-streams=generate'])],
    ['a plain cross-reference table', async () => throughQpdf(await makeLinkedPdf(6, { outline: true }), ['--object-streams=disable'])],
    ['an update appended that writes an object again', async () => updatedCatalog(throughQpdf(await makeLinkedPdf(3), ['--object-streams=disable']))],
    ['streams whose indirect length counts a last end-of-line', async () => makeStreamEndsPdf()],
  ])('%s: every object as the whole-file load reads it', async (_label, make) => {
    const bytes = await make();
    const whole = await loadPdf(bytes, { updateMetadata: false });
    const onDemand = await loadOnDemand(bytes, { updateMetadata: false });
    expect(onDemand).not.toBeNull();
    expect(onDemand!.getPageCount()).toBe(whole.getPageCount());
    expect(everyObject(onDemand!)).toEqual(everyObject(whole));
    const trailer = (doc: PDFDocument) => Object.entries(doc.context.trailerInfo).map(([key, value]) => [key, value && textOf(value)]);
    expect(trailer(onDemand!)).toEqual(trailer(whole));
  });

  it('takes the newest version of an object an update wrote again', async () => {
    const bytes = updatedCatalog(throughQpdf(await makeLinkedPdf(3), ['--object-streams=disable']));
    const doc = (await loadOnDemand(bytes))!;
    expect(textOf(doc.context.lookup(PDFRef.of(1))!)).toContain('/PageMode /UseOutlines');
  });

  it('copies pages of a file read on demand as of one read whole', async () => {
    const bytes = throughQpdf(await makeLinkedPdf(8, { outline: true }), ['--object-streams=generate']);
    const copy = await copyPagesToNewPdf((await loadOnDemand(bytes))!, [6, 2]);
    const path = writeTemp(folder, 'copied.pdf', copy);
    qpdfCheck(path);
    expect(pageTexts(path)).toEqual(['Page 7', 'Page 3']);
    const wholeCopy = await copyPagesToNewPdf(await loadPdf(bytes), [6, 2]);
    // Only the dates the library stamps on a new document may differ.
    const undated = (file: Uint8Array) => Buffer.from(file).toString('latin1').replace(/D:\d{14}Z/g, '').replace(/\/ID \[<\w+><\w+>\]/, '');
    expect(undated(throughQpdf(copy, ['--qdf', '--object-streams=disable', '--deterministic-id']))).toBe(
      undated(throughQpdf(wholeCopy, ['--qdf', '--object-streams=disable', '--deterministic-id'])),
    );
  });

  it('saves a file read on demand whole, every object read first', async () => {
    const bytes = throughQpdf(await makeLinkedPdf(5, { outline: true }), ['--object-streams=generate']);
    const doc = (await loadOnDemand(bytes))!;
    const path = writeTemp(folder, 'saved-whole.pdf', await doc.save());
    qpdfCheck(path);
    expect(pageTexts(path)).toEqual(['Page 1', 'Page 2', 'Page 3', 'Page 4', 'Page 5']);
    expect(run('qpdf', ['--show-npages', path]).trim()).toBe('5');
  });

  it('leaves files its sections do not account for to the whole-file load, which still reads them', async () => {
    const plain = Buffer.from(throughQpdf(await makeLinkedPdf(4), ['--object-streams=disable'])).toString('latin1');
    // Bytes slipped in after the header move every object off the offsets the table gives.
    const shifted = new Uint8Array(Buffer.from(plain.replace('\n', '\n% a comment that moves every object\n'), 'latin1'));
    const cut = new Uint8Array(Buffer.from(plain.slice(0, plain.lastIndexOf('startxref')), 'latin1'));
    for (const damaged of [shifted, cut]) {
      expect(await loadOnDemand(damaged)).toBeNull();
      const path = writeTemp(folder, `rescued-${++counter}.pdf`, await copyPagesToNewPdf(await loadSourcePdf(damaged), [3]));
      expect(pageTexts(path)).toEqual(['Page 4']);
    }
  });

  it.each<[string, () => Promise<Uint8Array>, string]>([
    ['an encrypted file', async () => throughQpdf(await makeLinkedPdf(2), ['--encrypt', 'user', 'owner', '256', '--']), 'is password-protected (encrypted)'],
    ['a file that is no PDF', async () => new Uint8Array(Buffer.from('just some text, no header, no objects')), 'is damaged or is not a PDF file'],
  ])('refuses %s as the whole-file load does', async (_label, make, reason) => {
    const failure = await loadSourcePdf(await make()).then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).not.toBeNull();
    expect(loadFailureReason(failure)).toBe(reason);
  });
});
