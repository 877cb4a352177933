// A source loaded object by object and written again compactly: what a job
// changed is written as the library writes it, what it never read as the
// source wrote it, and what nothing reaches leaves, read or not.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { PDFArray, PDFDict, PDFName, PDFRef, PDFString } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { makeLinkedPdf } from '../testing/linkedPdf';
import { run, scratch, writeTemp } from '../testing/mergeTestSupport';
import { pageTexts, qpdfCheck } from '../testing/testReaders';
import { saveCompactly } from './compactSave';
import { loadOnDemand } from './onDemandLoad';
import { loadPdf } from './pdfLoad';
import { dropUnreachable } from './unreachableObjects';
import { unreadObjects } from './unreadObjects';

const folder = scratch();
const packedByQpdf = async (bytes: Uint8Array) => {
  const [from, to] = [writeTemp(folder, 'in.pdf', bytes), join(folder, 'packed.pdf')];
  run('qpdf', ['--object-streams=generate', '--preserve-unreferenced', from, to]);
  return new Uint8Array(readFileSync(to));
};
const textOf = (object: { sizeInBytes(): number; copyBytesInto(bytes: Uint8Array, at: number): number }) => {
  const bytes = new Uint8Array(object.sizeInBytes());
  object.copyBytesInto(bytes, 0);
  return Buffer.from(bytes).toString('latin1');
};
const latin1 = (bytes: Uint8Array) => Buffer.from(bytes).toString('latin1').trim();

describe('a source read object by object, written again', () => {
  it('keeps the text of what was never read, writes what changed, and drops what nothing reaches', async () => {
    // An orphan, and an object reached only through a packed one that the job never reads.
    const base = await loadPdf(await makeLinkedPdf(6, { outline: true }));
    base.context.register(base.context.obj({ Secret: PDFString.of('nothing points here') }));
    const deep = base.context.register(base.context.obj({ Deep: PDFString.of('reached through an unread object') }));
    const holder = base.context.register(base.context.obj({ Inner: deep, Note: PDFString.of('(99 0 R) is no reference') }));
    base.catalog.set(PDFName.of('Held'), holder);
    const source = await packedByQpdf(await base.save({ useObjectStreams: false }));
    const original = await loadPdf(source, { updateMetadata: false });
    const numberOf = (key: string) => original.context.enumerateIndirectObjects().find(([, o]) => o instanceof PDFDict && o.has(PDFName.of(key)))![0];
    const [orphanRef, deepRef, holderRef] = ['Secret', 'Deep', 'Inner'].map(numberOf);

    const doc = (await loadOnDemand(source, { updateMetadata: false }))!;
    const unread = unreadObjects(doc.context)!;
    doc.catalog.set(PDFName.of('PageMode'), PDFName.of('UseOutlines'));
    const untouched = original.context.enumerateIndirectObjects().map(([ref]) => ref).filter((ref) => unread.packedUnread(ref));
    expect(unread.unread()).toEqual(expect.arrayContaining([orphanRef, deepRef, holderRef]));
    expect(untouched).toEqual(expect.arrayContaining([deepRef, holderRef]));
    const sourceText = new Map(untouched.map((ref) => [ref, latin1(unread.packedText(ref))]));
    dropUnreachable(doc.context);
    // The walk followed the unread holder's text without reading it.
    expect(unread.packedUnread(holderRef)).toBe(true);
    const path = writeTemp(folder, 'rewritten.pdf', await saveCompactly(doc));
    qpdfCheck(path);
    expect(pageTexts(path)).toEqual(['Page 1', 'Page 2', 'Page 3', 'Page 4', 'Page 5', 'Page 6']);

    const written = (await loadOnDemand(new Uint8Array(readFileSync(path)), { updateMetadata: false }))!;
    const writtenUnread = unreadObjects(written.context)!;
    // Every object the job did not change is as the source had it, its text byte for byte where it stood packed.
    for (const [ref, object] of original.context.enumerateIndirectObjects()) {
      if (ref === orphanRef || object === original.catalog) continue;
      expect(textOf(written.context.lookup(ref)!), ref.toString()).toBe(textOf(object));
      if (sourceText.has(ref) && writtenUnread.packedUnread(ref)) expect(latin1(writtenUnread.packedText(ref))).toBe(sourceText.get(ref));
    }
    expect(written.context.lookup(orphanRef)).toBeUndefined();
    expect(written.context.lookup(PDFRef.of(99))).toBeUndefined();
    expect(written.catalog.get(PDFName.of('PageMode'))).toBe(PDFName.of('UseOutlines'));
  });

  it('writes the object streams it left as they were byte for byte, and packs again those holding a change', async () => {
    const base = await loadPdf(await makeLinkedPdf(30));
    const fillers = Array.from({ length: 400 }, (_, i) => base.context.register(base.context.obj({ Filler: PDFString.of(`object ${i}`) })));
    base.catalog.set(PDFName.of('Fillers'), base.context.obj(fillers));
    const source = await packedByQpdf(await base.save({ useObjectStreams: false }));
    const doc = (await loadOnDemand(source, { updateMetadata: false }))!;
    const streams = unreadObjects(doc.context)!.unchangedStreams();
    expect(streams.length).toBeGreaterThan(3);
    // Of the last two streams (fillers), one is read whole and left as it was, the other has a member changed in place.
    const [readOnly, changed] = streams.slice(-2);
    for (const member of readOnly.members) doc.context.lookup(member);
    const target = changed.members.find((member) => doc.context.lookup(member) instanceof PDFDict)!;
    doc.context.lookup(target, PDFDict).set(PDFName.of('Changed'), PDFString.of('yes'));
    const kept = unreadObjects(doc.context)!.unchangedStreams().map((stream) => stream.ref);
    expect(kept).toContain(readOnly.ref);
    expect(kept).not.toContain(changed.ref);

    const written = await saveCompactly(doc);
    const bytes = Buffer.from(written);
    for (const stream of streams) expect(bytes.indexOf(Buffer.from(stream.stream.contents)) >= 0, stream.ref.toString()).toBe(stream !== changed);
    const path = writeTemp(folder, 'kept-streams.pdf', written);
    qpdfCheck(path);
    expect(pageTexts(path)).toHaveLength(30);
    const reread = await loadPdf(new Uint8Array(readFileSync(path)), { updateMetadata: false });
    expect(reread.context.lookup(target, PDFDict).get(PDFName.of('Changed'))).toEqual(PDFString.of('yes'));
    const texts = reread.catalog.lookup(PDFName.of('Fillers'), PDFArray).asArray().map((ref) => reread.context.lookup(ref, PDFDict).get(PDFName.of('Filler'))?.toString());
    expect(texts).toEqual(fillers.map((_, i) => `(object ${i})`));
  });
});
