import { PDFDocument, PDFHexString, PDFName, PDFString, type PDFDict, type PDFRef } from 'pdf-lib';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { AlreadyEncryptedError, encryptPdf, PasswordEncodingError, permissionValue, type EncryptPdfOptions } from './engine';
import { FIXED_ID, makeDocument, makeWalkDocument, rawObjects, readTemp, run, writeTemp, type Fixture } from '../../testing/encryptTestSupport';

const latin1 = (bytes: Uint8Array) => Buffer.from(bytes).toString('latin1');
const squash = (text: string) => text.replace(/\s+/g, ' ');

async function rejection(promise: Promise<unknown>): Promise<Error> {
  try {
    await promise;
  } catch (error) {
    return error as Error;
  }
  throw new Error('expected the call to fail');
}

const FLAGS = ['allowPrinting', 'allowModifying', 'allowCopying', 'allowAnnotating'] as const;

// printing, modifying, copying, annotating → P
const P_TABLE: [boolean, boolean, boolean, boolean, number][] = [
  [true, true, true, true, -4], [true, true, true, false, -36], [true, true, false, true, -20], [true, true, false, false, -52],
  [true, false, true, true, -12], [true, false, true, false, -44], [true, false, false, true, -28], [true, false, false, false, -60],
  [false, true, true, true, -8], [false, true, true, false, -40], [false, true, false, true, -24], [false, true, false, false, -56],
  [false, false, true, true, -16], [false, false, true, false, -48], [false, false, false, true, -32], [false, false, false, false, -64],
];

const optionsOf = (flags: boolean[]): EncryptPdfOptions =>
  Object.fromEntries(FLAGS.map((flag, i) => [flag, flags[i]]));

describe('permissions', () => {
  it('grants everything by default and withholds only on false', () => {
    expect(permissionValue({})).toBe(-4);
    expect(permissionValue({ allowPrinting: 'no' as unknown as boolean, allowCopying: undefined })).toBe(-4);
    expect(
      permissionValue({
        allowPrinting: false, allowModifying: false, allowCopying: false, allowAnnotating: false,
        allowFillingForms: false, allowExtraction: false, allowAssembly: false, allowHighQualityPrint: false,
      }),
    ).toBe(-3904);
  });

  it.each(P_TABLE)('print %s, modify %s, copy %s, annotate %s → P %i, as qpdf reads it', async (...row) => {
    const flags = row.slice(0, 4) as boolean[];
    const p = row[4] as number;
    expect(permissionValue(optionsOf(flags))).toBe(p);
    const { bytes } = await makeDocument({ pages: 1 });
    const path = writeTemp(`p${p}.pdf`, await encryptPdf(bytes, 'u', { ...optionsOf(flags), ownerPassword: 'o' }));
    // Checked with the user password, so that qpdf reports the restrictions (and validates Perms).
    const shown = run('qpdf', ['--show-encryption', '--password=u', path]);
    expect(shown.status).toBe(0);
    expect(shown.stderr).toBe('');
    const allowed = (line: string) => new RegExp(`^${line}: allowed$`, 'm').test(shown.stdout);
    expect(shown.stdout).toContain(`P = ${p}\n`);
    expect([
      allowed('print low resolution'),
      allowed('modify other'),
      allowed('extract for any purpose'),
      allowed('modify annotations'),
    ]).toEqual(flags);
  });
});

describe.each(['AES-256', 'RC4'] as const)('%s file structure', (algorithm) => {
  const aes = algorithm === 'AES-256';
  let fixture: Fixture;
  let output: Uint8Array;
  let raw: Awaited<ReturnType<typeof rawObjects>>;
  let source: Awaited<ReturnType<typeof rawObjects>>;

  beforeAll(async () => {
    fixture = await makeWalkDocument();
    output = await encryptPdf(fixture.bytes, 'user', { algorithm, ownerPassword: 'owner' });
    raw = await rawObjects(output);
    source = await rawObjects(fixture.bytes);
  });

  it('writes the encryption dictionary in its key order', () => {
    const text = squash(latin1(output));
    const hex = (length: number) => `<[0-9a-f]{${length * 2}}>`;
    const expected = aes
      ? `<< /Filter /Standard /V 5 /R 6 /Length 256 /P -4 /O ${hex(48)} /U ${hex(48)} /OE ${hex(32)} /UE ${hex(32)} /Perms ${hex(16)} /StmF /StdCF /StrF /StdCF /CF << /StdCF << /Type /CryptFilter /CFM /AESV3 /Length 32 /AuthEvent /DocOpen >> >> /EncryptMetadata true >>`
      : `<< /Filter /Standard /V 2 /R 3 /Length 128 /P -4 /O ${hex(32)} /U <[0-9a-f]{32}0{32}> >>`;
    expect(text).toMatch(new RegExp(expected));
  });

  it('gives a 100-byte stream the encrypted length', () => {
    const stream = raw.stream(fixture.refs.stream100);
    expect(stream.getContents().length).toBe(aes ? 128 : 100);
    expect(raw.number(fixture.refs.stream100, 'Length')).toBe(aes ? 128 : 100);
    expect(stream.getContents()).not.toEqual(source.stream(fixture.refs.stream100).getContents());
  });

  it('encrypts an empty string to its encrypted size', () => {
    expect(raw.bytesAt(fixture.refs.emptyString, 'Empty').length).toBe(aes ? 32 : 0);
  });

  it.each([
    ['a Standard filter dictionary', 'standardDict', 'Secret'],
    ['a Sig stream', 'sigStream', 'Label'],
    ['a string inside DecodeParms', 'decodeParmsStream', null],
    ['a string under Length', 'nestedString', 'Length'],
    ['Contents of a dictionary with ByteRange and no Type', 'untypedSig', 'Contents'],
    ['Contents of a DocTimeStamp', 'timeStamp', 'Contents'],
  ])('leaves %s in the clear', (_, role, key) => {
    const ref = fixture.refs[role];
    if (role === 'decodeParmsStream') {
      const parms = (raw.lookup(ref) as unknown as { dict: { get(k: PDFName): unknown } }).dict.get(PDFName.of('DecodeParms'));
      expect(((parms as { get(k: PDFName): PDFString }).get(PDFName.of('Label'))).asString()).toBe('clear');
      return;
    }
    const read = (objects: typeof raw) =>
      role === 'sigStream'
        ? [(objects.stream(ref).dict.get(PDFName.of(key!)) as PDFString).asBytes(), objects.stream(ref).getContents()]
        : [objects.bytesAt(ref, key!)];
    expect(read(raw)).toEqual(read(source));
  });

  it.each([
    ['the other strings of a ByteRange dictionary', 'untypedSig', 'Name'],
    ['Contents when Type is a string, not a name', 'stringTypedSig', 'Contents'],
    ['Contents when ByteRange has three elements', 'threeRangeSig', 'Contents'],
  ])('encrypts %s', (_, role, key) => {
    expect(raw.bytesAt(fixture.refs[role], key)).not.toEqual(source.bytesAt(fixture.refs[role], key));
  });

  it('encrypts strings of a stream dictionary and nested deep in arrays', () => {
    const label = (objects: typeof raw) =>
      (objects.stream(fixture.refs.decodeParmsStream).dict.get(PDFName.of('Label')) as PDFString).asBytes();
    expect(label(raw)).not.toEqual(label(source));
    const deep = (objects: typeof raw) => {
      const kid = objects.arrayAt(fixture.refs.nestedString, 'Kids').get(0) as unknown as { get(k: PDFName): unknown };
      return ((kid.get(PDFName.of('Deep')) as { get(i: number): PDFString }).get(0)).asBytes();
    };
    expect(deep(raw)).not.toEqual(deep(source));
    expect(deep(raw).length).toBe(aes ? 32 : 4);
  });

  it('decrypts, by qpdf, back to the source strings and stream data', async () => {
    const path = writeTemp(`walk-${algorithm}.pdf`, output);
    const clear = writeTemp(`walk-${algorithm}-clear.pdf`, new Uint8Array());
    const decrypted = run('qpdf', ['--password=user', '--decrypt', '--stream-data=preserve', path, clear]);
    expect(decrypted.status, decrypted.stderr).toBe(0);
    const back = await rawObjects(readTemp(clear));
    const same = (role: string, read: (objects: typeof raw, ref: PDFRef) => unknown) =>
      expect(read(back, back.role(role))).toEqual(read(source, fixture.refs[role]));
    same('stream100', (objects, ref) => objects.stream(ref).getContents());
    same('untypedSig', (objects, ref) => objects.bytesAt(ref, 'Name'));
    same('emptyString', (objects, ref) => objects.bytesAt(ref, 'Empty'));
    same('generationTwo', (objects, ref) => objects.bytesAt(ref, 'Text'));
    const text = (role: string, key: string) => latin1(back.bytesAt(back.role(role), key));
    expect([text('rawLiteral', 'Continued'), text('rawLiteral', 'Ends'), text('rawLiteral', 'Octal')]).toEqual([
      'linecontinued',
      'a\nb\nc',
      'A\x0712q',
    ]);
    expect([text('rawHex', 'Spaced'), text('rawHex', 'Odd')]).toEqual(['Hello', 'A@']);
    same('decodeParmsStream', (objects, ref) => (objects.stream(ref).dict.get(PDFName.of('Label')) as PDFString).asBytes());
  });
});

describe('revision 6 hash', () => {
  afterEach(() => vi.restoreAllMocks());

  // With these salts, both passwords reach a round whose last byte is exactly one above the
  // stop limit, so an off-by-one in the stop test gives keys that readers reject.
  it('derives U and O that qpdf accepts when the stop test lands on its limit', async () => {
    vi.spyOn(globalThis.crypto, 'getRandomValues').mockImplementation((array) => {
      const bytes = new Uint8Array(array.buffer, array.byteOffset, array.byteLength);
      for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7 + 3) & 0xff;
      return array;
    });
    const { bytes } = await makeDocument({ pages: 1 });
    const path = writeTemp('stop-limit.pdf', await encryptPdf(bytes, 'edge151', { ownerPassword: 'owner16' }));
    vi.restoreAllMocks();
    for (const [password, kind] of [['edge151', 'user'], ['owner16', 'owner']]) {
      const check = run('qpdf', ['--check', `--password=${password}`, path]);
      expect([check.status, check.stderr]).toEqual([0, '']);
      expect(run('qpdf', ['--show-encryption', `--password=${password}`, path]).stdout).toContain(
        `Supplied password is ${kind} password`,
      );
    }
  });
});

describe('file identifier', () => {
  it('keeps an existing ID byte for byte', async () => {
    const { bytes } = await makeDocument({ withId: true });
    const output = latin1(await encryptPdf(bytes, 'x', { algorithm: 'RC4' }));
    expect(output).toContain(`/ID [ <${FIXED_ID}> <${FIXED_ID}> ]`);
  });

  it('reads an ID with white space between its digits as its bytes, for the RC4 key', async () => {
    const { bytes } = await makeDocument({ withId: true });
    const spaced = FIXED_ID.replace(/(.{8})/g, '$1 ').trim();
    const source = latin1(bytes).replace(`<${FIXED_ID}> <${FIXED_ID}>`, `<${spaced}> <${FIXED_ID}>`);
    const output = await encryptPdf(Buffer.from(source, 'latin1'), 'user', { algorithm: 'RC4', ownerPassword: 'owner' });
    expect(latin1(output)).toContain(`/ID [ <${spaced}> <${FIXED_ID}> ]`);
    const path = writeTemp('spaced-id.pdf', output);
    for (const password of ['user', 'owner']) {
      expect(run('qpdf', ['--check', `--password=${password}`, path]).status).toBe(0);
    }
  });

  it.each([
    ['an empty array', (doc: PDFDocument) => doc.context.obj([])],
    ['an empty first string', (doc: PDFDocument) => doc.context.obj([PDFHexString.of(''), PDFHexString.of(FIXED_ID)])],
    ['a name as first element', (doc: PDFDocument) => doc.context.obj([PDFName.of('X'), PDFHexString.of(FIXED_ID)])],
    ['a reference', (doc: PDFDocument) => doc.context.register(doc.context.obj([PDFHexString.of(FIXED_ID)]))],
  ])('replaces an ID that is %s', async (_, makeId) => {
    const doc = await PDFDocument.load((await makeDocument({ pages: 1 })).bytes);
    doc.context.trailerInfo.ID = makeId(doc);
    const output = latin1(await encryptPdf(await doc.save({ useObjectStreams: false }), 'x', { algorithm: 'RC4' }));
    expect(output).toMatch(/\/ID \[ <([0-9a-f]{32})> <\1> \]/);
    expect(output).not.toContain(`/ID [ <${FIXED_ID}>`);
  });

  it('writes a new ID of two equal 16-byte hexadecimal strings, different on every call', async () => {
    const { bytes } = await makeDocument();
    expect(latin1(bytes)).not.toContain('/ID');
    const ids = await Promise.all(
      [0, 1].map(async () => {
        const match = latin1(await encryptPdf(bytes, 'x')).match(/\/ID \[ <([0-9a-f]{32})> <([0-9a-f]{32})> \]/);
        expect(match?.[1]).toBe(match?.[2]);
        return match![1];
      }),
    );
    expect(ids[0]).not.toBe(ids[1]);
  });
});

describe('saving', () => {
  it.each([
    ['with object streams, packs its objects into object streams again, found through a cross-reference stream', true],
    ['without them, writes every object plainly, with a classic cross-reference table', false],
  ])('a source %s', async (_, objectStreams) => {
    const { bytes } = await makeDocument({ objectStreams, pages: 3 });
    const source = await PDFDocument.load(bytes, { updateMetadata: false });
    const path = writeTemp(`packed-${objectStreams}.pdf`, await encryptPdf(bytes, 'x'));
    const text = latin1(readTemp(path));
    expect(text.startsWith('%PDF-1.7\n%\x81\x81\x81\x81\n')).toBe(true);
    if (objectStreams) {
      expect(text).toMatch(/\/Type \/ObjStm/);
      expect(text).toMatch(/\/Type \/XRef[\s\S]*\nstartxref\n\d+\n%%EOF\n?$/);
      expect(text).not.toMatch(/\nxref\n/);
    } else {
      expect(text).not.toMatch(/\/ObjStm|\/XRef|\/XRefStm/);
      expect(text).toMatch(/\nxref\n0 \d+\n[\s\S]*\ntrailer\n<<[\s\S]*\/Encrypt \d+ 0 R[\s\S]*\nstartxref\n\d+\n%%EOF\n?$/);
    }
    // Every source object keeps its number, wherever it is stored.
    const listed = run('qpdf', ['--password=x', '--show-xref', path]).stdout;
    for (const [ref] of source.context.enumerateIndirectObjects()) expect(listed).toMatch(new RegExp(`^${ref.objectNumber}/${ref.generationNumber}: `, 'm'));
    expect(run('qpdf', ['--check', '--password=x', path]).status).toBe(0);
  });

  it('keeps a source with object streams within a tenth of the size qpdf gives it', async () => {
    const { bytes } = await makeDocument({ objectStreams: true, pages: 300 });
    const input = writeTemp('size-in.pdf', bytes);
    const theirs = input.replace(/size-in\.pdf$/, 'size-qpdf.pdf');
    expect(run('qpdf', ['--encrypt', 'x', 'x', '256', '--', input, theirs]).status).toBe(0);
    const ours = (await encryptPdf(bytes, 'x')).length;
    expect(ours / readTemp(theirs).length).toBeLessThan(1.1);
  });

  it('leaves the caller\'s bytes untouched and gives a new file on every call', async () => {
    const { bytes } = await makeDocument();
    const copy = bytes.slice();
    const [a, b] = [await encryptPdf(bytes, 'pw'), await encryptPdf(bytes, 'pw')];
    expect(bytes).toEqual(copy);
    expect(a).not.toEqual(b);
  });

  it('leaves the information dictionary as it was, apart from encrypting its strings', async () => {
    const { bytes } = await makeDocument();
    const title = (info: PDFDict) => (info.get(PDFName.of('Title')) as PDFString | PDFHexString).asBytes();
    const before = (await rawObjects(bytes)).info();
    const after = (await rawObjects(await encryptPdf(bytes, 'x'))).info();
    expect(after.keys().map(String)).toEqual(['/Title', '/Author']);
    const length = title(before).length;
    expect(title(after).length).toBe(16 + 16 * (Math.floor(length / 16) + 1));
  });
});

describe('passwords', () => {
  let bytes: Uint8Array;
  beforeAll(async () => {
    bytes = (await makeDocument({ pages: 1 })).bytes;
  });

  it.each([
    ['no options', undefined],
    ['an empty owner password', { ownerPassword: '' }],
  ])('with %s, uses AES-256, P -4 and the user password as owner password', async (_, options) => {
    const path = writeTemp(`owner-${options ? 'empty' : 'none'}.pdf`, await encryptPdf(bytes, 'same', options));
    const shown = run('qpdf', ['--show-encryption', '--password=same', path]);
    expect(shown.stdout).toMatch(/^R = 6\nP = -4\n/);
    expect(shown.stdout).toContain('Supplied password is owner password');
  });

  it.each(['AES-256', 'RC4'])('%s: an empty user password opens without a password', async (algorithm) => {
    const path = writeTemp(`empty-user-${algorithm}.pdf`, await encryptPdf(bytes, '', { algorithm, ownerPassword: 'boss' }));
    const shown = run('qpdf', ['--show-encryption', path]);
    expect(shown.status).toBe(0);
    expect(shown.stdout).toContain('Supplied password is user password');
    expect(run('pdftotext', [path, '-']).stdout).toContain('Quarterly figures page 1');
    expect(run('qpdf', ['--show-encryption', '--password=boss', path]).stdout).toContain('Supplied password is owner password');
  });

  it.each([
    ['AES-256 prepares the user password first', 'AES-256', '\u2150', '\u0007', 'UNSTABLE_PASSWORD_CHARACTER'],
    ['AES-256 then the owner password', 'AES-256', 'fine', '\u0007', 'PROHIBITED_PASSWORD_CHARACTER'],
    ['RC4 pads the owner password first', 'RC4', '\u03b2', '\u03b1', 'UNSUPPORTED_PASSWORD_CHARACTER'],
  ])('%s', async (_, algorithm, user, owner, code) => {
    const error = await rejection(encryptPdf(bytes, user, { algorithm, ownerPassword: owner }));
    expect(error).toBeInstanceOf(PasswordEncodingError);
    expect((error as PasswordEncodingError).code).toBe(code);
    if (algorithm === 'RC4') expect(error.message).toContain('"\u03b1"');
  });
});

describe('failures', () => {
  it.each(['aes-256', 'AES256', 'rc4'])('refuses algorithm %j before reading the source', async (algorithm) => {
    const error = await rejection(encryptPdf(new Uint8Array([1, 2, 3]), 'x', { algorithm }));
    expect(error.message).toBe(`Unsupported algorithm: ${algorithm}. Use 'AES-256' or 'RC4'.`);
  });

  it.each(['AES-256', 'RC4'])('%s: refuses an already encrypted file, ours or qpdf\'s, unwrapped', async (algorithm) => {
    const { bytes } = await makeDocument({ pages: 1 });
    const ours = await encryptPdf(bytes, 'x');
    const plain = writeTemp('plain.pdf', bytes);
    const theirs = writeTemp('qpdf-encrypted.pdf', new Uint8Array());
    expect(run('qpdf', ['--object-streams=generate', '--encrypt', 'a', 'b', '256', '--', plain, theirs]).status).toBe(0);
    for (const encrypted of [ours, readTemp(theirs)]) {
      const error = await rejection(encryptPdf(encrypted, '\u2150', { algorithm, ownerPassword: '\u0007' }));
      expect(error).toBeInstanceOf(AlreadyEncryptedError);
      expect([error.name, (error as AlreadyEncryptedError).code, error.message]).toEqual([
        'AlreadyEncryptedError',
        'ALREADY_ENCRYPTED',
        'This PDF is already password-protected. Remove the existing protection before applying new encryption.',
      ]);
    }
  });

  it.each([
    ['AES-256', 'Failed to encrypt PDF (AES-256): '],
    ['RC4', 'Failed to encrypt PDF (RC4): '],
  ])('%s: wraps a load failure, ahead of a bad password', async (algorithm, prefix) => {
    const error = await rejection(encryptPdf(new TextEncoder().encode('not a pdf at all'), '\u2150', { algorithm }));
    expect(error).not.toBeInstanceOf(PasswordEncodingError);
    expect(error.message.startsWith(prefix)).toBe(true);
    expect(error.message.length).toBeGreaterThan(prefix.length);
  });
});
