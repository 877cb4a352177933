import { PASSWORD_PROTECTED } from '../../shared/errors';
import { mkdirSync, readdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { listen } from '../../shared/events';
import { useFakePage } from '../../testing/fakePage';
import { pageTexts, pdfInfo, qpdfCheck } from '../../testing/testReaders';
import { encryptPdf } from '../../security/encrypt/engine';
import { makePdf, scratch } from '../../testing/mergeTestSupport';
import { nodeFileIdentity, nodeFolderExists, STILL } from '../../testing/fileIdentity';
import { makeLinkedPdf } from '../../testing/linkedPdf';
import { pageObjects } from '../../testing/testReaders';
import { replacesSourceMessage, sameOutputMessage } from '../../shared/outputPaths';
import { openPagesOverChannel } from '../../testing/engines';
import { changedSinceShownMessage, type FileVersion } from '../../shared/sourceVersion';
import {
  everyNFromText,
  FAILURE_MESSAGE,
  initialSplitConfig,
  leavesFolderMessage,
  missingSubfolderMessage,
  NO_MATCH_MESSAGE,
  NOTHING_CHOSEN_MESSAGE,
  planChunks,
  runSplit,
  splitFileName,
  type SplitConfig,
  type SplitRunSteps,
} from './splitTool';

useFakePage();

const config = (changes: Partial<SplitConfig>): SplitConfig => ({ ...initialSplitConfig(), ...changes });

describe('everyNFromText', () => {
  it.each([
    ['3', 3],
    ['12', 12],
    ['2.5', 2],
    ['', 1],
    ['0', 1],
    ['abc', 1],
  ])('%j gives %d', (text, n) => {
    expect(everyNFromText(text)).toBe(n);
  });
});

describe('planChunks', () => {
  it.each([
    ['every 2 of 5', { mode: 'every_n', everyN: 2 }, 5, [], [[0, 1], [2, 3], [4]]],
    ['every 0 counts as 1', { mode: 'every_n', everyN: 0 }, 3, [], [[0], [1], [2]]],
    // A step below 1 that is still above 0 would never reach the end.
    ['every 0.5 counts as 1', { mode: 'every_n', everyN: 0.5 }, 3, [], [[0], [1], [2]]],
    ['every -2 counts as 1', { mode: 'every_n', everyN: -2 }, 2, [], [[0], [1]]],
    ['every NaN counts as 1', { mode: 'every_n', everyN: Number.NaN }, 2, [], [[0], [1]]],
    ['every 2.7 counts as 2', { mode: 'every_n', everyN: 2.7 }, 3, [], [[0, 1], [2]]],
    ['every 9 of 3', { mode: 'every_n', everyN: 9 }, 3, [], [[0, 1, 2]]],
    ['every page alone', { mode: 'extract_all' }, 3, [], [[0], [1], [2]]],
    ['typed ranges, sorted and once each', { rangeInput: '4-5, 1, 2-4' }, 5, [], [[0, 1, 2, 3, 4]]],
    ['the selection when nothing is typed', { rangeInput: '  ' }, 5, [2, 4], [[1, 3]]],
    ['typed ranges win over the selection', { rangeInput: '3' }, 5, [1, 2], [[2]]],
    ['typed ranges that give nothing', { rangeInput: '3-1' }, 5, [1, 2], [[]]],
    ['no pages at all', { mode: 'extract_all' }, 0, [], []],
  ] as const)('%s', (_, changes, pageCount, selection, chunks) => {
    expect(planChunks(config(changes as Partial<SplitConfig>), pageCount, selection)).toEqual({ chunks });
  });

  it('refuses a range run with nothing typed and nothing selected', () => {
    expect(planChunks(config({}), 5, [])).toEqual({ refusal: NOTHING_CHOSEN_MESSAGE });
  });
});

describe('splitFileName', () => {
  it.each([
    ['[basename]_part_[n]', 'report.pdf', 2, [2, 3], 'report_part_2.pdf'],
    ['[basename]_p[range]', 'a.pdf', 3, [2], 'a_p3.pdf'],
    ['[basename]_[range]', 'report.pdf', 1, [0, 1, 2, 3, 4, 7, 10, 11, 12], 'report_1-13.pdf'],
    ['[basename]', 'Report.PDF', 1, [0], 'Report.pdf'],
    ['out.PDF', 'a.pdf', 1, [0], 'out.PDF'],
    ['out.pdf.bak', 'a.pdf', 1, [0], 'out.pdf.bak.pdf'],
    // only the first of each placeholder is replaced
    ['[n]-[n]-[basename]-[basename]', 'a.pdf', 4, [0], '4-[n]-a-[basename].pdf'],
    // values are inserted literally
    ['[basename]_[n]', '$&x.pdf', 1, [0], '$&x_1.pdf'],
    ['[basename]', 'scan', 1, [0], 'scan.pdf'],
  ])('%j for %s, chunk %d %j gives %s', (pattern, name, n, chunk, expected) => {
    expect(splitFileName(pattern, name, n, chunk)).toBe(expected);
  });
});

const record = (full_path: string, name: string): DocumentRecord => ({ name, size: '0.01 MB', date: '1', path: '', full_path, is_locked: false });

describe('runSplit', () => {
  let fivePages: Uint8Array;
  beforeAll(async () => {
    fivePages = await makePdf(Array.from({ length: 5 }, () => [300, 400]), 'Source page');
  });

  function fakeSteps(folder: unknown, overrides: Partial<SplitRunSteps> = {}) {
    const seen: string[] = [];
    const steps: SplitRunSteps = {
      alert: (message) => void seen.push(`alert ${message}`),
      pickFolder: async () => (seen.push('folder dialog'), folder),
      read: async (doc) => (seen.push(`read ${doc.full_path}`), fivePages.slice()),
      write: async (path, bytes) => {
        seen.push(`write ${path}`);
        writeFileSync(path, bytes);
      },
      setBusy: (busy) => void seen.push(busy ? 'busy' : 'idle'),
      identify: nodeFileIdentity,
      version: async () => STILL,
      folderExists: nodeFolderExists,
      openPages: openPagesOverChannel,
      ...overrides,
    };
    return { steps, seen };
  }

  function logLines() {
    const lines: string[] = [];
    vi.spyOn(console, 'log').mockImplementation(() => {});
    listen('app-log', (entry) => lines.push(`${entry.level} ${entry.message}`), 'window');
    return lines;
  }

  it('writes every N pages into files that readers see whole, named by the pattern', async () => {
    const folder = scratch();
    const lines = logLines();
    const { steps, seen } = fakeSteps(folder);
    await runSplit({ doc: record('/docs/Report.PDF', 'Report.PDF'), pageCount: 5, selection: [], shown: STILL }, config({ mode: 'every_n' }), steps);
    const names = ['Report_part_1.pdf', 'Report_part_2.pdf', 'Report_part_3.pdf'];
    expect(seen).toEqual([
      'busy',
      'folder dialog',
      'read /docs/Report.PDF',
      ...names.map((name) => `write ${folder}/${name}`),
      `alert Successfully split into 3 file(s) in ${folder}`,
      'idle',
    ]);
    expect(lines).toEqual([
      'INFO Starting split operation on Report.PDF into 3 chunks',
      ...names.map((name) => `INFO Saved split file to: ${folder}/${name}`),
      'INFO Successfully split document into 3 files.',
    ]);
    const expected = [['Source page 1', 'Source page 2'], ['Source page 3', 'Source page 4'], ['Source page 5']];
    for (const [i, name] of names.entries()) {
      const path = join(folder, name);
      qpdfCheck(path);
      expect(pageTexts(path)).toEqual(expected[i]);
      expect(pdfInfo(path)).toMatchObject({ Creator: 'Brannock', Producer: 'Brannock', Pages: String(expected[i].length) });
    }
  });

  it('writes the typed ranges as one file, pages ascending', async () => {
    const folder = scratch();
    logLines();
    const { steps } = fakeSteps(folder);
    await runSplit({ doc: record('/d/a.pdf', 'a.pdf'), pageCount: 5, selection: [1], shown: STILL }, config({ rangeInput: '5, 2-3', filenamePattern: '[basename]_[range]' }), steps);
    expect(pageTexts(join(folder, 'a_2-5.pdf'))).toEqual(['Source page 2', 'Source page 3', 'Source page 5']);
  });

  it.each([
    ['a cancelled folder dialog', null, config({ mode: 'extract_all' }), []],
    ['a dialog answer that is not one path', ['/a', '/b'], config({ mode: 'extract_all' }), []],
    ['nothing typed or selected', '/out', config({}), [`alert ${NOTHING_CHOSEN_MESSAGE}`]],
    ['ranges that give nothing', '/out', config({ rangeInput: ', x ,' }), [`alert ${NO_MATCH_MESSAGE}`]],
  ])('stops without reading or writing after %s', async (_, answer, settings, messages) => {
    const { steps, seen } = fakeSteps(answer);
    await runSplit({ doc: record('/d/a.pdf', 'a.pdf'), pageCount: 5, selection: [], shown: STILL }, settings, steps);
    expect(seen).toEqual(['busy', 'folder dialog', ...messages, 'idle']);
  });

  it('reports a source the writing library refuses, and keeps files written before a failed write', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const lines = logLines();
    const encrypted = await encryptPdf(fivePages, 'secret');
    const refused = fakeSteps('/out', { read: async () => encrypted });
    await runSplit({ doc: record('/d/a.pdf', 'a.pdf'), pageCount: 5, selection: [], shown: STILL }, config({ mode: 'extract_all' }), refused.steps);
    expect(refused.seen).toEqual(['busy', 'folder dialog', `alert ${PASSWORD_PROTECTED}`, 'idle']);
    expect(lines.at(-1)).toMatch(/^ERROR Split operation failed: .*encrypted/i);

    const folder = scratch();
    let writes = 0;
    const failing = fakeSteps(folder);
    const realWrite = failing.steps.write;
    failing.steps.write = async (path, bytes) => {
      if (++writes === 2) throw 'Permission denied (os error 13)';
      await realWrite(path, bytes);
    };
    await runSplit({ doc: record('/d/a.pdf', 'a.pdf'), pageCount: 5, selection: [], shown: STILL }, config({ mode: 'extract_all' }), failing.steps);
    expect(lines.at(-1)).toBe('ERROR Split operation failed: Permission denied (os error 13)');
    expect(writes).toBe(2);
    expect(failing.seen.slice(-2)).toEqual([`alert ${FAILURE_MESSAGE}`, 'idle']);
    expect(readdirSync(folder)).toEqual(['a_part_1.pdf']);
    expect(pageTexts(join(folder, 'a_part_1.pdf'))).toEqual(['Source page 1']);
  });

  it.each<[string, Partial<SplitConfig>, (folder: string) => string, (folder: string) => string]>([
    ['the pattern [basename] into the source folder', { mode: 'every_n', everyN: 2, filenamePattern: '[basename]' }, (f) => f, (f) => replacesSourceMessage(`${f}/src.pdf`)],
    ['the same folder spelt with ./ and //', { mode: 'extract_all', filenamePattern: '[basename]' }, (f) => `${f}/.//`, (f) => replacesSourceMessage(`${f}/.///src.pdf`)],
    ['a folder that links to the source folder', { mode: 'range', rangeInput: '1', filenamePattern: 'src' }, (f) => `${f}/link`, (f) => replacesSourceMessage(`${f}/link/src.pdf`)],
    ['a pattern that gives every file one name', { mode: 'extract_all', filenamePattern: 'page' }, (f) => `${f}/out`, (f) => sameOutputMessage(`${f}/out/page.pdf`)],
  ])('refuses %s before reading or writing anything', async (_label, changes, folderOf, message) => {
    const folder = scratch();
    writeFileSync(join(folder, 'src.pdf'), fivePages);
    mkdirSync(join(folder, 'out'));
    symlinkSync(folder, join(folder, 'link'));
    const { steps, seen } = fakeSteps(folderOf(folder));
    await runSplit({ doc: record(join(folder, 'src.pdf'), 'src.pdf'), pageCount: 5, selection: [], shown: STILL }, config(changes), steps);
    expect(seen).toEqual(['busy', 'folder dialog', `alert ${message(folder)}`, 'idle']);
    expect(readdirSync(folder).sort()).toEqual(['link', 'out', 'src.pdf']);
    expect(readdirSync(join(folder, 'out'))).toEqual([]);
  });

  it('writes no page the chunk does not hold, however the pages link to each other', async () => {
    const folder = scratch();
    logLines();
    const { steps } = fakeSteps(folder, { read: async () => makeLinkedPdf(30) });
    await runSplit({ doc: record('/d/linked.pdf', 'linked.pdf'), pageCount: 30, selection: [], shown: STILL }, config({ mode: 'every_n', everyN: 10 }), steps);
    for (const [i, name] of ['linked_part_1.pdf', 'linked_part_2.pdf', 'linked_part_3.pdf'].entries()) {
      const path = join(folder, name);
      expect(pageObjects(path)).toEqual({ inTree: 10, inFile: 10 });
      expect(pageTexts(path)).toEqual(Array.from({ length: 10 }, (_, k) => `Page ${i * 10 + k + 1}`));
    }
  });

  it.each<[string, string, (pattern: string) => string]>([
    ['leads up out of the folder', '../x_[n]', leavesFolderMessage],
    ['is a path of its own', '/abs/x_[n]', leavesFolderMessage],
    ['names a subfolder that is not there', 'sub/[basename]_[n]', (p) => missingSubfolderMessage(p, 'sub')],
  ])('refuses a pattern that %s before reading the source', async (_label, pattern, message) => {
    const folder = scratch();
    const { steps, seen } = fakeSteps(folder);
    await runSplit({ doc: record('/d/a.pdf', 'a.pdf'), pageCount: 5, selection: [], shown: STILL }, config({ mode: 'extract_all', filenamePattern: pattern }), steps);
    expect(seen).toEqual(['busy', 'folder dialog', `alert ${message(pattern)}`, 'idle']);
    expect(readdirSync(folder)).toEqual([]);
  });

  it('writes into a subfolder the pattern names when it is there', async () => {
    const folder = scratch();
    mkdirSync(join(folder, 'sub'));
    logLines();
    const { steps } = fakeSteps(folder);
    await runSplit({ doc: record('/d/a.pdf', 'a.pdf'), pageCount: 5, selection: [], shown: STILL }, config({ mode: 'every_n', everyN: 3, filenamePattern: 'sub/[basename]_[n]' }), steps);
    expect(readdirSync(join(folder, 'sub')).sort()).toEqual(['a_1.pdf', 'a_2.pdf']);
  });

  const other: FileVersion = { ...STILL, ino: 2 };
  it.each<[string, () => (path: string) => Promise<FileVersion>, number, string[]]>([
    ['replaced since its pages were shown', () => async () => other, 5, []],
    ['saved by another program while it was read', () => {
      let looks = 0;
      return async () => (++looks === 1 ? STILL : other);
    }, 5, ['read /d/a.pdf']],
    ['of another page count than the grid showed', () => async () => STILL, 4, ['read /d/a.pdf']],
  ])('refuses a source %s, writing nothing', async (_label, versionOf, shownCount, reads) => {
    const folder = scratch();
    const { steps, seen } = fakeSteps(folder, { version: versionOf() });
    await runSplit({ doc: record('/d/a.pdf', 'a.pdf'), pageCount: shownCount, selection: [], shown: STILL }, config({ mode: 'extract_all' }), steps);
    expect(seen).toEqual(['busy', 'folder dialog', ...reads, `alert ${changedSinceShownMessage('a.pdf')}`, 'idle']);
    expect(readdirSync(folder)).toEqual([]);
  });
});
