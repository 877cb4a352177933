import { PASSWORD_PROTECTED } from '../../shared/errors';
import { PDFDocument } from 'pdf-lib';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { useFakePage } from '../../testing/fakePage';
import { encryptPdf } from './encryptPdf';
import {
  engineOptions,
  FAILURE_MESSAGE,
  initialEncryptConfig,
  isProtected,
  NO_PASSWORD_MESSAGE,
  oneRunAtATime,
  recommendsOwnerPassword,
  runEncrypt,
  SUCCESS_MESSAGE,
  type EncryptConfig,
  type EncryptPermissions,
  type EncryptRunSteps,
} from './encryptTool';
import { overChannel } from '../../testing/engines';
import { encryptEngines } from './engine';

const doc: DocumentRecord = {
  name: 'Report.PDF',
  size: '1 KB',
  date: '0',
  path: '/docs',
  full_path: '/docs/Report.PDF',
  is_locked: false,
};

const config = (changes: Partial<EncryptConfig> = {}, permissions: Partial<EncryptPermissions> = {}): EncryptConfig => {
  const initial = initialEncryptConfig();
  return { ...initial, ...changes, permissions: { ...initial.permissions, ...permissions } };
};

let plain: Uint8Array;
let encrypted: Uint8Array;
beforeAll(async () => {
  const made = await PDFDocument.create();
  made.addPage([200, 200]);
  plain = await made.save();
  encrypted = await encryptPdf(plain, 'open');
});

/** Fake host steps that record what the run did, in order. */
function fakeSteps(overrides: Partial<EncryptRunSteps> = {}) {
  const seen: string[] = [];
  const written: Array<{ path: string; bytes: Uint8Array }> = [];
  const steps: EncryptRunSteps = {
    alert: (message) => void seen.push(`alert ${message}`),
    askPath: async (name) => (seen.push(`ask ${name}`), '/out/chosen.pdf'),
    read: async (record) => (seen.push(`read ${record.full_path}`), plain.slice()),
    engine: overChannel(encryptEngines),
    write: async (path, bytes) => void (seen.push(`write ${path}`), written.push({ path, bytes })),
    notify: (type, message) => void seen.push(`${type} ${message}`),
    setBusy: (busy) => void seen.push(busy ? 'busy' : 'idle'),
    ...overrides,
  };
  return { steps, seen, written };
}

const latin1 = (bytes: Uint8Array) => Buffer.from(bytes).toString('latin1');

describe('settings', () => {
  it.each([
    [{}, {}, false],
    [{}, { allowCopying: false }, true],
    [{ ownerPassword: 'owner' }, { allowCopying: false }, false],
    [{ userPassword: 'open' }, { allowPrinting: false, allowAnnotating: false }, true],
    [{ ownerPassword: 'owner' }, {}, false],
  ])('recommends a permissions password for %j %j: %s', (changes, permissions, expected) => {
    expect(recommendsOwnerPassword(config(changes, permissions))).toBe(expected);
  });

  it('leaves an empty permissions password out and always asks for AES-256 with the four flags', () => {
    expect(engineOptions(config({ userPassword: 'open' }, { allowModifying: false }))).toEqual({
      allowPrinting: true,
      allowModifying: false,
      allowCopying: true,
      allowAnnotating: true,
      algorithm: 'AES-256',
    });
    expect(engineOptions(config({ ownerPassword: 'owner' }))).toMatchObject({ ownerPassword: 'owner', algorithm: 'AES-256' });
  });
});

describe('protection check', () => {
  it('tells an encrypted file from a plain one and keeps quiet about other failures', async () => {
    expect(await isProtected(plain)).toBe(false);
    expect(await isProtected(encrypted)).toBe(true);
    expect(await isProtected(new TextEncoder().encode('not a PDF at all'))).toBeUndefined();
  });
});

describe('runEncrypt', () => {
  it('does nothing without an active document', async () => {
    const { steps, seen } = fakeSteps();
    await runEncrypt(null, config({ userPassword: 'open' }), steps);
    expect(seen).toEqual([]);
  });

  it('asks for a password and stops when both are empty', async () => {
    const { steps, seen } = fakeSteps();
    await runEncrypt(doc, config({}, { allowPrinting: false }), steps);
    expect(seen).toEqual([`alert ${NO_PASSWORD_MESSAGE}`]);
  });

  it('ends silently when the save dialog is cancelled', async () => {
    const { steps, seen } = fakeSteps({ askPath: async () => null });
    await runEncrypt(doc, config({ userPassword: 'open' }), steps);
    expect(seen).toEqual(['busy', 'idle']);
  });

  it.each([
    [{ userPassword: 'open' }, {}, -4],
    [{ ownerPassword: 'owner' }, { allowPrinting: false, allowModifying: false, allowCopying: false, allowAnnotating: false }, -64],
    [{ userPassword: 'open', ownerPassword: 'owner' }, { allowAnnotating: false }, -36],
  ])('writes the secured copy for %j %j with P %d', async (changes, permissions, p) => {
    const { steps, seen, written } = fakeSteps();
    await runEncrypt(doc, config(changes, permissions), steps);
    expect(seen).toEqual(['busy', 'ask Report_secured.pdf', 'read /docs/Report.PDF', 'write /out/chosen.pdf', `success ${SUCCESS_MESSAGE}`, 'idle']);
    expect(written).toHaveLength(1);
    const text = latin1(written[0].bytes);
    expect(text).toMatch(/^%PDF-1\.7/);
    expect(text).toMatch(/\/Filter \/Standard[\s\S]*\/V 5[\s\S]*\/R 6/);
    expect(text).toContain(`/P ${p}\n`);
  });

  const refusedPassword = [{ userPassword: 'bell\u0007' }, {}] as const;
  it.each([
    ['an encrypted source', { read: async () => encrypted }, [{ userPassword: 'open' }, {}], PASSWORD_PROTECTED],
    ['a password the engine refuses', {}, refusedPassword, FAILURE_MESSAGE],
    ['a source that cannot be read', { read: () => Promise.reject('failed to read /docs/Report.PDF') }, [{ userPassword: 'open' }, {}], FAILURE_MESSAGE],
    ['a failed write', { write: () => Promise.reject('permission denied') }, [{ userPassword: 'open' }, {}], FAILURE_MESSAGE],
    ['a failed save dialog', { askPath: () => Promise.reject('no dialog') }, [{ userPassword: 'open' }, {}], FAILURE_MESSAGE],
  ] as const)('reports %s as a failure and writes nothing', async (_, overrides, [changes, permissions], notice) => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { steps, seen, written } = fakeSteps(overrides as Partial<EncryptRunSteps>);
    await runEncrypt(doc, config(changes, permissions), steps);
    expect(written).toEqual([]);
    expect(seen.at(-2)).toBe(`error ${notice}`);
    expect(seen.at(-1)).toBe('idle');
    expect(consoleError).toHaveBeenCalledWith('Encryption failed:', expect.anything());
    consoleError.mockRestore();
  });
});

describe('oneRunAtATime', () => {
  // A refusal is also shown as a notice, sent to the page.
  useFakePage();

  it('refuses a request while a run is under way and takes the next one after it', async () => {
    let answer!: (path: string | null) => void;
    const { steps, seen } = fakeSteps({ askPath: () => new Promise((resolve) => (answer = resolve)) });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const start = oneRunAtATime(steps);
    const first = start(doc, config({ userPassword: 'open' }));
    expect(await start(doc, config({ userPassword: 'other' }))).toBe(false);
    answer(null);
    expect(await first).toBe(true);
    const third = start(doc, config({ userPassword: 'again' }));
    answer(null);
    expect(await third).toBe(true);
    expect(seen).toEqual(['busy', 'idle', 'busy', 'idle']);
  });

  it('holds for the window: a view made while a run goes on cannot start a second one', async () => {
    let answer!: (path: string | null) => void;
    const first = fakeSteps({ askPath: () => new Promise((resolve) => (answer = resolve)) });
    const second = fakeSteps();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const running = oneRunAtATime(first.steps)(doc, config({ userPassword: 'open' }));
    expect(await oneRunAtATime(second.steps)(doc, config({ userPassword: 'other' }))).toBe(false);
    answer(null);
    expect(await running).toBe(true);
    expect([first.seen, second.seen]).toEqual([['busy', 'idle'], []]);
  });
});
