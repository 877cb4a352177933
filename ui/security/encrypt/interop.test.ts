// Files written by the engine, opened by independent readers: qpdf, poppler, MuPDF and PDF.js.

import { PDFArray, PDFDict, PDFName, PDFString, type PDFHexString } from 'pdf-lib';
import { beforeAll, describe, expect, it } from 'vitest';
import { encryptPdf } from './engine';
import { makeDocument, PAGE_TEXT, rawObjects, readTemp, run, writeTemp, type FixtureOptions } from '../../testing/encryptTestSupport';

type PdfJs = typeof import('pdfjs-dist/legacy/build/pdf.mjs');
let pdfjs: PdfJs;

beforeAll(async () => {
  // PDF.js 6 expects Promise.withResolvers, which Node 20 lacks.
  const promise = Promise as unknown as { withResolvers?: () => unknown };
  promise.withResolvers ??= function withResolvers() {
    let resolve!: (value: unknown) => void;
    let reject!: (reason: unknown) => void;
    const created = new Promise((yes, no) => {
      resolve = yes;
      reject = no;
    });
    return { promise: created, resolve, reject };
  };
  pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
});

async function pdfJsText(bytes: Uint8Array, password: string): Promise<string> {
  const task = pdfjs.getDocument({ data: bytes.slice(), password, verbosity: 0 });
  const doc = await task.promise;
  try {
    const pages: string[] = [];
    for (let n = 1; n <= doc.numPages; n++) {
      const content = await (await doc.getPage(n)).getTextContent();
      pages.push(content.items.map((item) => ('str' in item ? item.str : '')).join(''));
    }
    return pages.join('\n');
  } finally {
    await task.destroy();
  }
}

const FIXTURES: [string, FixtureOptions][] = [
  ['a document without ID', { pages: 2 }],
  ['a document with object streams and a cross-reference stream', { pages: 3, objectStreams: true, withId: true }],
  ['a document with a signature dictionary', { pages: 1, signature: true }],
];

const USER = 'Us3r pass';
const OWNER = 'Owner \u00e9t\u00e9';

// Strings the readers must get back: document information, an annotation, the signature.
async function cleartextStrings(bytes: Uint8Array): Promise<Record<string, string>> {
  const { doc, dict, info: infoDict } = await rawObjects(bytes);
  const text = (value: unknown) => Buffer.from((value as PDFString | PDFHexString).asBytes()).toString('hex');
  const out: Record<string, string> = { title: text(infoDict().get(PDFName.of('Title'))) };
  const annots = doc.getPage(0).node.Annots() as PDFArray;
  for (let i = 0; i < annots.size(); i++) {
    const annot = doc.context.lookup(annots.get(i)) as PDFDict;
    const contents = annot.get(PDFName.of('Contents'));
    if (contents) out.noteContents = text(contents);
    const nm = annot.get(PDFName.of('NM'));
    if (nm) out.noteName = text(nm);
    const value = annot.get(PDFName.of('V'));
    if (value) {
      const sig = dict(value as never);
      for (const key of ['Contents', 'M', 'Name']) out[`sig${key}`] = text(sig.get(PDFName.of(key)));
    }
  }
  return out;
}

describe.each(['AES-256', 'RC4'] as const)('%s', (algorithm) => {
  describe.each(FIXTURES)('%s', (label, options) => {
    const tag = `${algorithm}-${label.replace(/\W+/g, '-')}`;
    let source: Uint8Array;
    let output: Uint8Array;
    let path: string;
    const pageTexts = Array.from({ length: options.pages ?? 1 }, (_, i) => `${PAGE_TEXT} ${i + 1}`);

    beforeAll(async () => {
      source = (await makeDocument(options)).bytes;
      output = await encryptPdf(source, USER, { algorithm, ownerPassword: OWNER, allowCopying: false });
      path = writeTemp(`${tag}.pdf`, output);
    });

    it.each([USER, OWNER])('qpdf checks it and decrypts it to the source strings with %j', async (password) => {
      const check = run('qpdf', ['--check', `--password=${password}`, path]);
      expect(check.status, check.stderr).toBe(0);
      expect(check.stderr).toBe('');
      expect(check.stdout).toContain('No syntax or stream encoding errors found');

      const clear = writeTemp(`${tag}-clear.pdf`, new Uint8Array());
      const decrypt = run('qpdf', [`--password=${password}`, '--decrypt', path, clear]);
      expect(decrypt.status, decrypt.stderr).toBe(0);
      expect(await cleartextStrings(readTemp(clear))).toEqual(await cleartextStrings(source));
    });

    it('qpdf reports the scheme and the withheld permission', () => {
      const shown = run('qpdf', ['--show-encryption', `--password=${USER}`, path]);
      expect(shown.stdout).toContain(algorithm === 'AES-256' ? 'R = 6\nP = -20\n' : 'R = 3\nP = -20\n');
      expect(shown.stdout).toContain('extract for any purpose: not allowed');
      if (algorithm === 'AES-256') expect(shown.stdout).toContain('stream encryption method: AESv3');
    });

    it('poppler reads it with the user or the owner password, and not with a wrong one', () => {
      // Poppler's command line hands a password over as UTF-8 bytes, which is right for
      // revision 6 only; the non-ASCII owner password of revision 3 is left to the other readers.
      const passwords: [string, string][] = algorithm === 'AES-256' ? [['-upw', USER], ['-opw', OWNER]] : [['-upw', USER]];
      for (const [flag, password] of passwords) {
        const info = run('pdfinfo', [flag, password, path]);
        expect(info.stdout).toMatch(new RegExp(`Encrypted: +yes \\(print:yes copy:no change:yes addNotes:yes algorithm:${algorithm}\\)`));
        const text = run('pdftotext', [flag, password, path, '-']);
        expect(text.status, text.stderr).toBe(0);
        for (const page of pageTexts) expect(text.stdout).toContain(page);
      }
      expect(run('pdftotext', ['-upw', 'wrong', path, '-']).status).not.toBe(0);
    });

    it('MuPDF renders its text with either password', () => {
      for (const password of [USER, OWNER]) {
        const text = run('mutool', ['draw', '-q', '-p', password, '-F', 'txt', '-o', '-', path]);
        expect(text.status, text.stderr).toBe(0);
        for (const page of pageTexts) expect(text.stdout).toContain(page);
      }
    });

    it('PDF.js opens it with either password and refuses a wrong one', async () => {
      for (const password of [USER, OWNER]) {
        const text = await pdfJsText(output, password);
        for (const page of pageTexts) expect(text).toContain(page);
      }
      await expect(pdfJsText(output, 'wrong')).rejects.toMatchObject({ name: 'PasswordException' });
    });
  });
});

describe('an empty user password', () => {
  it.each(['AES-256', 'RC4'] as const)('%s: every reader opens the file without a password', async (algorithm) => {
    const { bytes } = await makeDocument({ pages: 1 });
    const output = await encryptPdf(bytes, '', { algorithm, ownerPassword: 'owner' });
    const path = writeTemp(`empty-${algorithm}.pdf`, output);
    expect(run('qpdf', ['--check', path]).status).toBe(0);
    expect(run('pdftotext', [path, '-']).stdout).toContain(`${PAGE_TEXT} 1`);
    expect(run('pdfinfo', ['-opw', 'owner', path]).stdout).toMatch(/Encrypted: +yes/);
    expect(run('pdftotext', ['-opw', 'owner', path, '-']).stdout).toContain(`${PAGE_TEXT} 1`);
    expect(run('mutool', ['draw', '-q', '-F', 'txt', '-o', '-', path]).stdout).toContain(`${PAGE_TEXT} 1`);
    expect(await pdfJsText(output, '')).toContain(`${PAGE_TEXT} 1`);
  });
});
