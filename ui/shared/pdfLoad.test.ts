// The load for a rewrite reads each stream with the bytes its /Length counts.
import { PDFDocument, PDFRawStream, PDFRef } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { makeStreamEndsPdf, STREAM_DATA } from '../../tests/fixtures/streams/make.mjs';
import { loadPdf } from './pdfLoad';

const contentsOf = (doc: PDFDocument, objectNumber: number) => Buffer.from((doc.context.lookup(PDFRef.of(objectNumber)) as PDFRawStream).contents).toString('latin1');

describe('loading for a rewrite', () => {
  it('reads each stream with the bytes its length counts, where the library alone drops the last end-of-line', async () => {
    const source = makeStreamEndsPdf();
    const plain = await PDFDocument.load(source);
    // The library's own reading, which the load corrects: were it mended, this would say so.
    expect(contentsOf(plain, 4)).toBe(STREAM_DATA[4].slice(0, -1));
    const doc = await loadPdf(source);
    for (const [number, data] of Object.entries(STREAM_DATA)) expect(contentsOf(doc, Number(number)), number).toBe(data);
  });
});
