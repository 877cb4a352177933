import { EncryptedPDFError } from 'pdf-lib';
import { describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../platform/host';
import { fakeCopySteps } from '../testing/fakeCopySteps';
import { useFakePage } from '../testing/fakePage';
import { isPasswordProtected, PASSWORD_PROTECTED } from './errors';
import { oneAtATime, saveDerivedCopy, type SaveCopyJob } from './savedCopy';

const doc: DocumentRecord = { name: 'Scan.PDF', size: '', date: '0', path: '/d', full_path: '/d/Scan.PDF', is_locked: false };
const fail = (what: string) => async () => Promise.reject(what);

const job: SaveCopyJob = {
  suffix: '_x.pdf',
  make: async (source) => new Uint8Array([...source, 2]),
  success: 'Done!',
  failure: 'Failed',
  failureLine: 'X failed:',
};

describe('saveDerivedCopy', () => {
  it('asks with the suggested name, reads, makes, writes and reports, all while busy', async () => {
    const { steps, seen, written } = fakeCopySteps();
    await saveDerivedCopy(doc, job, steps);
    expect(seen).toEqual(['busy', 'ask Scan_x.pdf', 'read /d/Scan.PDF', 'write /out/chosen.pdf', 'success Done!', 'idle']);
    expect(written).toEqual([new Uint8Array([1, 2])]);
  });

  it('ends silently when the dialog is cancelled', async () => {
    const { steps, seen } = fakeCopySteps({ askPath: async () => null });
    await saveDerivedCopy(doc, job, steps);
    expect(seen).toEqual(['busy', 'idle']);
  });

  it.each([
    ['the dialog', { askPath: fail('no dialog') }, {}],
    ['the read', { read: fail('no such file') }, {}],
    ['making the copy', {}, { make: fail('bad pdf') }],
    ['the write', { write: fail('disk full') }, {}],
  ])('a failure of %s is one console line and one error notice, and nothing is written', async (_, stepChanges, jobChanges) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { steps, seen } = fakeCopySteps(stepChanges);
    await saveDerivedCopy(doc, { ...job, ...jobChanges }, steps);
    expect(seen.filter((s) => s.startsWith('write'))).toEqual([]);
    expect(seen.slice(-2)).toEqual(['error Failed', 'idle']);
    expect(error).toHaveBeenCalledOnce();
    expect(error.mock.calls[0][0]).toBe('X failed:');
    error.mockRestore();
  });

  it('says plainly that an encrypted source is password-protected', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const encrypted = async () => {
      throw new EncryptedPDFError();
    };
    const { steps, seen } = fakeCopySteps();
    await saveDerivedCopy(doc, { ...job, make: encrypted }, steps);
    expect(seen.slice(-2)).toEqual([`error ${PASSWORD_PROTECTED}`, 'idle']);
    expect(isPasswordProtected(new Error('other'))).toBe(false);
    expect(isPasswordProtected(Object.assign(new Error('No password given'), { name: 'PasswordException' }))).toBe(true);
  });
});

describe('oneAtATime', () => {
  // A refusal is also shown as a notice, sent to the page.
  useFakePage();

  it('refuses a call made while one runs, and takes the next one after it ends', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    let release = () => {};
    const run = vi.fn(() => new Promise<void>((resolve) => (release = resolve)));
    const guarded = oneAtATime(run, 'busy, refused');
    const first = guarded();
    expect(await guarded()).toBe(false);
    expect(warn).toHaveBeenCalledWith('busy, refused');
    release();
    expect(await first).toBe(true);
    const third = guarded();
    release();
    expect(await third).toBe(true);
    expect(run).toHaveBeenCalledTimes(2);
    warn.mockRestore();
  });
});
