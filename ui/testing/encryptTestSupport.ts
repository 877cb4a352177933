// Fixtures and reader helpers shared by this folder's tests. Documents are made by code so
// that every object the tests look at has a known number.

import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFHexString,
  PDFName,
  PDFNumber,
  PDFRawStream,
  PDFRef,
  PDFString,
  StandardFonts,
  type PDFObject,
} from 'pdf-lib';

export const PAGE_TEXT = 'Quarterly figures page';
export const TEST_INDEX = 'KorvelTestObjects';
export const FIXED_ID = '0123456789abcdef0123456789abcdef';

export interface FixtureOptions {
  pages?: number;
  withId?: boolean;
  objectStreams?: boolean;
  signature?: boolean;
}

export interface Fixture {
  bytes: Uint8Array;
  /** Indirect objects the tests look at, by role. */
  refs: Record<string, PDFRef>;
}

/** A small document with text, information strings (one with escapes) and an annotation. */
export async function makeDocument(options: FixtureOptions = {}): Promise<Fixture> {
  const { pages = 2, withId = false, objectStreams = false, signature = false } = options;
  const doc = await PDFDocument.create({ updateMetadata: false });
  const context = doc.context;
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let i = 1; i <= pages; i++) {
    doc.addPage([300, 200]).drawText(`${PAGE_TEXT} ${i}`, { x: 20, y: 100, size: 12, font });
  }
  doc.setTitle('Figures (draft) \\ 2024');
  doc.setAuthor('Ada');
  const refs: Record<string, PDFRef> = {};

  const firstPage = doc.getPage(0).node;
  const note = context.obj({
    Type: 'Annot',
    Subtype: 'Text',
    Rect: [10, 10, 30, 30],
    Contents: PDFString.of('Note with (parens) and \\backslash'),
    NM: PDFHexString.of('00ff0a0d28295c'),
  });
  refs.note = context.register(note);
  firstPage.set(PDFName.of('Annots'), context.obj([refs.note]));

  if (signature) {
    const sig = context.obj({
      Type: 'Sig',
      Filter: 'Adobe.PPKLite',
      SubFilter: 'adbe.pkcs7.detached',
      ByteRange: [0, 100, 200, 300],
      Contents: PDFHexString.of('30'.repeat(32)),
      M: PDFString.of('D:20240102030405Z'),
      Name: PDFString.of('Alice'),
    });
    refs.sig = context.register(sig);
    const widget = context.obj({
      Type: 'Annot',
      Subtype: 'Widget',
      FT: 'Sig',
      T: PDFString.of('Signature1'),
      Rect: [0, 0, 0, 0],
      F: 132,
      V: refs.sig,
      P: doc.getPage(0).ref,
    });
    refs.widget = context.register(widget);
    (firstPage.lookup(PDFName.of('Annots')) as PDFArray).push(refs.widget);
    doc.catalog.set(PDFName.of('AcroForm'), context.obj({ Fields: [refs.widget], SigFlags: 3 }));
  }
  if (withId) {
    context.trailerInfo.ID = context.obj([PDFHexString.of(FIXED_ID), PDFHexString.of(FIXED_ID)]);
  }
  return { bytes: await doc.save({ useObjectStreams: objectStreams }), refs };
}

/** Objects that the walk must treat specially, in a one-page document, indexed from the catalog. */
export async function makeWalkDocument(): Promise<Fixture> {
  const doc = await PDFDocument.create({ updateMetadata: false });
  const context = doc.context;
  doc.addPage([100, 100]);
  const data = (length: number) => Uint8Array.from({ length }, (_, i) => i & 0xff);
  const entries: Record<string, PDFObject> = {
    stream100: PDFRawStream.of(context.obj({}), data(100)),
    emptyString: context.obj({ Empty: PDFString.of('') }),
    standardDict: context.obj({ Filter: 'Standard', Secret: PDFString.of('clear') }),
    sigStream: PDFRawStream.of(context.obj({ Type: 'Sig', Label: PDFString.of('clear') }), data(20)),
    decodeParmsStream: PDFRawStream.of(
      context.obj({ DecodeParms: context.obj({ Label: PDFString.of('clear') }), Label: PDFString.of('hidden') }),
      data(10),
    ),
    untypedSig: context.obj({ ByteRange: [0, 1, 2, 3], Contents: PDFHexString.of('abcd'), Name: PDFString.of('Bob') }),
    timeStamp: context.obj({ Type: 'DocTimeStamp', Contents: PDFHexString.of('abcd') }),
    stringTypedSig: context.obj({ Type: PDFString.of('Sig'), ByteRange: [0, 1, 2, 3], Contents: PDFHexString.of('abcd') }),
    threeRangeSig: context.obj({ ByteRange: [0, 1, 2], Contents: PDFHexString.of('abcd') }),
    // Written as they may stand in a file: line continuations, bare ends of line, octal
    // escapes, white space between hexadecimal digits, an odd last digit.
    rawLiteral: context.obj({
      Continued: PDFString.of('line\\\r\ncontinued'),
      Ends: PDFString.of('a\r\nb\rc'),
      Octal: PDFString.of('\\101\\7\\0612\\q'),
    }),
    rawHex: context.obj({ Spaced: PDFHexString.of('48 65\n6c 6C 6f'), Odd: PDFHexString.of('414') }),
    nestedString: context.obj({ Kids: [context.obj({ Deep: [PDFString.of('deep')] })], Length: PDFString.of('kept') }),
  };
  const refs: Record<string, PDFRef> = {};
  // A generation other than 0 goes into the revision 3 object key.
  refs.generationTwo = PDFRef.of(context.largestObjectNumber + 1, 2);
  context.assign(refs.generationTwo, context.obj({ Text: PDFString.of('generation two') }));
  const index = context.obj({ generationTwo: refs.generationTwo });
  for (const [role, object] of Object.entries(entries)) {
    refs[role] = context.register(object);
    index.set(PDFName.of(role), refs[role]);
  }
  // Referenced from the catalog so that readers which renumber objects keep them findable.
  doc.catalog.set(PDFName.of(TEST_INDEX), index);
  return { bytes: await doc.save({ useObjectStreams: false }), refs };
}

/** The raw object model of a file, for looking at bytes as stored. */
export async function rawObjects(bytes: Uint8Array) {
  const doc = await PDFDocument.load(bytes, { ignoreEncryption: true, updateMetadata: false });
  const lookup = (ref: PDFRef) => doc.context.lookup(ref);
  /** An object of makeWalkDocument by role, found through the catalog. */
  const role = (name: string) => (doc.catalog.lookup(PDFName.of(TEST_INDEX)) as PDFDict).get(PDFName.of(name)) as PDFRef;
  const dict = (ref: PDFRef) => lookup(ref) as PDFDict;
  const stream = (ref: PDFRef) => lookup(ref) as PDFRawStream;
  const bytesAt = (ref: PDFRef, key: string) => {
    const value = dict(ref).get(PDFName.of(key)) as PDFString | PDFHexString;
    return value.asBytes();
  };
  const info = () => doc.context.lookup(doc.context.trailerInfo.Info) as PDFDict;
  const arrayAt = (ref: PDFRef, key: string) => dict(ref).get(PDFName.of(key)) as PDFArray;
  const number = (ref: PDFRef, key: string) => (stream(ref).dict.get(PDFName.of(key)) as PDFNumber).asNumber();
  return { doc, lookup, role, info, dict, stream, bytesAt, arrayAt, number };
}

let folder: string | undefined;

export function writeTemp(name: string, bytes: Uint8Array): string {
  folder ??= mkdtempSync(join(tmpdir(), 'korvel-encrypt-'));
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

export function readTemp(path: string): Uint8Array {
  return new Uint8Array(readFileSync(path));
}

export interface RunResult {
  status: number | null;
  stdout: string;
  stderr: string;
}

export function run(command: string, args: string[]): RunResult {
  const result = spawnSync(command, args, { encoding: 'latin1' });
  if (result.error) throw result.error;
  return { status: result.status, stdout: result.stdout, stderr: result.stderr };
}
