import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument } from 'pdf-lib';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../platform/host';
import { loadPdfjs } from '../testing/pdfjsNode';
import { checkPassword, CHECK_FAILED, WRONG_PASSWORD, withoutNeedlessLocks, type UnlockSteps } from './unlock';

const folder = mkdtempSync(join(tmpdir(), 'korvel-unlock-'));
const record = (name: string, is_locked = true): DocumentRecord => ({
  name, size: '0.01 MB', date: '1', path: folder, full_path: join(folder, name), is_locked,
});

// The real library in Node, reading the files qpdf encrypted.
let steps: UnlockSteps;
beforeAll(async () => {
  const doc = await PDFDocument.create();
  doc.addPage([200, 200]);
  const plain = join(folder, 'plain.pdf');
  writeFileSync(plain, await doc.save());
  execFileSync('qpdf', ['--encrypt', 'user', 'owner', '128', '--use-aes=y', '--', plain, join(folder, 'aes128.pdf')]);
  execFileSync('qpdf', ['--encrypt', '', 'owner', '128', '--use-aes=y', '--', plain, join(folder, 'owner-only.pdf')]);
  writeFileSync(join(folder, 'not-a-pdf.pdf'), 'hello');
  const pdfjs = await loadPdfjs();
  steps = {
    read: async (file) => new Uint8Array(readFileSync(file.full_path)),
    open: (bytes, password) => pdfjs.getDocument({ data: bytes.slice(), password, verbosity: 0 }),
  };
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('unlocking', () => {
  it.each([
    ['the user password', 'aes128.pdf', 'user', null, true],
    ['a wrong password', 'aes128.pdf', 'nope', WRONG_PASSWORD, false],
    ['a file that is no PDF', 'not-a-pdf.pdf', 'x', CHECK_FAILED, false],
    ['a file gone from disk', 'missing.pdf', 'x', CHECK_FAILED, false],
  ])('with %s', async (_, name, password, message, kept) => {
    const keep = vi.fn();
    expect(await checkPassword(record(name), password, steps, keep)).toBe(message);
    expect(keep.mock.calls).toEqual(kept ? [[join(folder, name), password]] : []);
  });
});

describe('import of files marked locked', () => {
  it('opens a file with only an owner password without asking; the others keep their lock', async () => {
    const records = [record('owner-only.pdf'), record('aes128.pdf'), record('plain.pdf', false), record('missing.pdf')];
    const sorted = await withoutNeedlessLocks(records, steps);
    expect(sorted.map((r) => [r.name, r.is_locked])).toEqual([
      ['owner-only.pdf', false],
      ['aes128.pdf', true],
      ['plain.pdf', false],
      ['missing.pdf', true],
    ]);
    expect(sorted[2]).toBe(records[2]);
  });
});
