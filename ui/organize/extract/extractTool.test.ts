import { PASSWORD_PROTECTED } from '../../shared/errors';
import { readFileSync, renameSync, symlinkSync, writeFileSync } from 'node:fs';
import { PDFArray, PDFDict, PDFDocument, PDFName, PDFString } from 'pdf-lib';
import { join } from 'node:path';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { useFakePage } from '../../testing/fakePage';
import { pageObjects, pageTexts, pdfInfo, qpdfCheck } from '../../testing/testReaders';
import { replacesSourceMessage } from '../../shared/outputPaths';
import { nodeFileIdentity, nodeFileVersion } from '../../testing/fileIdentity';
import { changedSinceReadMessage, changedSinceShownMessage } from '../../shared/sourceVersion';
import { linkTargets, makeLinkedPdf } from '../../testing/linkedPdf';
import { run } from '../../testing/mergeTestSupport';
import { encryptPdf } from '../../security/encrypt/engine';
import { makePdf, scratch } from '../../testing/mergeTestSupport';
import { overChannel } from '../../testing/engines';
import { openPageSource } from '../../shared/pageSource';
import { extractEngines } from './engine';
import {
  ALL_PAGES_MESSAGE,
  DELETE_QUESTION,
  extractedName,
  NO_PAGE_MESSAGE,
  runExtract,
  UPDATED_MESSAGE,
  type ExtractConfig,
  type ExtractRunSteps,
} from './extractTool';

useFakePage();

describe('extractedName', () => {
  it.each([
    ['Report.PDF', 'Report_extracted.pdf'],
    ['a.pdf', 'a_extracted.pdf'],
    ['scan', 'scan'],
    ['notes.pdf.txt', 'notes.pdf.txt'],
  ])('%s suggests %s', (name, suggested) => {
    expect(extractedName(name)).toBe(suggested);
  });
});

describe('runExtract', () => {
  let folder: string;
  let sourcePath: string;
  let original: Uint8Array;
  const doc = (): DocumentRecord => ({ name: 'report.pdf', size: '0.01 MB', date: '1', path: folder, full_path: sourcePath, is_locked: false });
  /** The source as a grid that has just opened it shows it. */
  const shownSource = async (pageCount = 7) => ({ doc: doc(), pageCount, shown: await nodeFileVersion(sourcePath) });

  beforeAll(async () => {
    original = await makePdf(Array.from({ length: 7 }, () => [300, 400]), 'Source page');
  });

  /** A fresh source file and steps that answer as given and record what the run did. */
  function setUp(answers: { save?: string | null; folder?: unknown; yes?: boolean } = {}) {
    folder = scratch();
    sourcePath = join(folder, 'report.pdf');
    writeFileSync(sourcePath, original);
    const seen: string[] = [];
    const steps: ExtractRunSteps = {
      alert: (message) => void seen.push(`alert ${message}`),
      confirm: async (message) => (seen.push(`confirm ${message}`), answers.yes ?? false),
      askSavePath: async (name) => (seen.push(`save dialog ${name}`), answers.save === undefined ? join(folder, 'out.pdf') : answers.save),
      pickFolder: async () => (seen.push('folder dialog'), answers.folder === undefined ? folder : answers.folder),
      read: async (record) => (seen.push(`read ${record.full_path}`), new Uint8Array(readFileSync(record.full_path))),
      write: async (path, bytes) => {
        seen.push(`write ${path}`);
        writeFileSync(path, bytes);
      },
      setBusy: (busy) => void seen.push(busy ? 'busy' : 'idle'),
      identify: nodeFileIdentity,
      version: nodeFileVersion,
      openPages: (bytes) => openPageSource(overChannel(extractEngines), bytes),
    };
    return { steps, seen };
  }
  const single: ExtractConfig = { mode: 'single', deleteAfter: false };
  const separate: ExtractConfig = { mode: 'separate', deleteAfter: false };

  it('copies the picked pages, ascending, into the file the user names', async () => {
    const { steps, seen } = setUp();
    await runExtract(await shownSource(), [5, 1, 3], single, steps);
    const out = join(folder, 'out.pdf');
    expect(seen).toEqual(['busy', `read ${sourcePath}`, 'save dialog report_extracted.pdf', `write ${out}`, `alert Successfully extracted selected pages into ${out}`, 'idle']);
    qpdfCheck(out);
    expect(pageTexts(out)).toEqual(['Source page 1', 'Source page 3', 'Source page 5']);
    expect(pdfInfo(out)).toMatchObject({ Creator: 'Brannock', Producer: 'Brannock' });
    expect(new Uint8Array(readFileSync(sourcePath))).toEqual(original);
  });

  it('writes one file per picked page, named by its number in the source', async () => {
    const { steps, seen } = setUp();
    vi.spyOn(console, 'log').mockImplementation(() => {});
    await runExtract(await shownSource(), [7, 2], separate, steps);
    const files = [join(folder, 'report_page_2.pdf'), join(folder, 'report_page_7.pdf')];
    expect(seen.slice(-4)).toEqual([`write ${files[0]}`, `write ${files[1]}`, `alert Successfully extracted 2 pages into ${folder}`, 'idle']);
    expect(files.map((file) => (qpdfCheck(file), pageTexts(file)))).toEqual([['Source page 2'], ['Source page 7']]);
  });

  it('joins a folder ending in a separator with a second one', async () => {
    const { steps, seen } = setUp({ folder: '/out/' });
    steps.write = async (path) => void seen.push(`write ${path}`);
    vi.spyOn(console, 'log').mockImplementation(() => {});
    await runExtract(await shownSource(), [1], separate, steps);
    expect(seen).toContain('write /out//report_page_1.pdf');
  });

  it('after a yes, rewrites the source with the pages that were not picked', async () => {
    const { steps, seen } = setUp({ yes: true });
    await runExtract(await shownSource(), [2, 4], { mode: 'single', deleteAfter: true }, steps);
    expect(seen.slice(-5)).toEqual([
      `alert Successfully extracted selected pages into ${join(folder, 'out.pdf')}`,
      `confirm ${DELETE_QUESTION}`,
      `write ${sourcePath}`,
      `alert ${UPDATED_MESSAGE}`,
      'idle',
    ]);
    qpdfCheck(sourcePath);
    expect(pageTexts(sourcePath)).toEqual(['Source page 1', 'Source page 3', 'Source page 5', 'Source page 6', 'Source page 7']);
    expect(pageTexts(join(folder, 'out.pdf'))).toEqual(['Source page 2', 'Source page 4']);
  });

  it.each([
    ['answered no', { yes: false }, [1, 2], [`confirm ${DELETE_QUESTION}`]],
    ['every page picked', { yes: true }, [1, 2, 3, 4, 5, 6, 7], [`confirm ${DELETE_QUESTION}`, `alert ${ALL_PAGES_MESSAGE}`]],
  ])('leaves the source alone when the question is %s', async (_, answers, selection, tail) => {
    const { steps, seen } = setUp(answers);
    await runExtract(await shownSource(), selection, { mode: 'single', deleteAfter: true }, steps);
    expect(seen.slice(-tail.length - 1)).toEqual([...tail, 'idle']);
    expect(new Uint8Array(readFileSync(sourcePath))).toEqual(original);
  });

  it.each([
    ['the save dialog is cancelled', single, { save: null }, ['busy', 'read', 'save dialog report_extracted.pdf', 'idle']],
    ['the folder answer is not one path', separate, { folder: ['/a', '/b'] }, ['busy', 'read', 'folder dialog', 'idle']],
  ])('ends silently, asking nothing, when %s', async (_, mode, answers, expected) => {
    const { steps, seen } = setUp(answers);
    await runExtract(await shownSource(), [1], { ...mode, deleteAfter: true }, steps);
    expect(seen.map((step) => (step.startsWith('read') ? 'read' : step))).toEqual(expected);
  });

  it('asks for a page before reading anything', async () => {
    const { steps, seen } = setUp();
    await runExtract(await shownSource(), [], single, steps);
    expect(seen).toEqual([`alert ${NO_PAGE_MESSAGE}`]);
  });

  it('fails without writing on a source the writing library refuses', async () => {
    const { steps, seen } = setUp();
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const encrypted = await encryptPdf(original, 'secret');
    steps.read = async () => encrypted;
    await runExtract(await shownSource(), [1], { mode: 'single', deleteAfter: true }, steps);
    expect(seen).toEqual(['busy', `alert ${PASSWORD_PROTECTED}`, 'idle']);
    expect(consoleError.mock.calls[0][0]).toBe('Error during extraction:');
  });

  it.each<[string, (folder: string) => string]>([
    ['the source path itself', (f) => join(f, 'report.pdf')],
    ['the source path spelt with ./', (f) => `${f}/./report.pdf`],
    ['a link to the source', (f) => (symlinkSync(join(f, 'report.pdf'), join(f, 'alias.pdf')), join(f, 'alias.pdf'))],
  ])('refuses %s as the output before writing or asking anything', async (_label, output) => {
    const { steps, seen } = setUp();
    const path = output(folder);
    steps.askSavePath = async (name) => (seen.push(`save dialog ${name}`), path);
    await runExtract(await shownSource(), [2, 4], { mode: 'single', deleteAfter: true }, steps);
    expect(seen).toEqual(['busy', `read ${sourcePath}`, 'save dialog report_extracted.pdf', `alert ${replacesSourceMessage(path)}`, 'idle']);
    expect(new Uint8Array(readFileSync(sourcePath))).toEqual(original);
  });

  it('keeps the outline, properties, named destinations and page labels of the pages that stay', async () => {
    const { steps } = setUp({ yes: true });
    // Pages read i, ii, 1, 2, 3, 4; the outline has one chapter per page; "first" and "last" name pages 1 and 6.
    writeFileSync(sourcePath, await makeLinkedPdf(6, { romanPages: 2, outline: true }));
    await runExtract(await shownSource(6), [2, 4, 6], { mode: 'single', deleteAfter: true }, steps);
    qpdfCheck(sourcePath);
    expect(pageObjects(sourcePath)).toEqual({ inTree: 3, inFile: 3 });
    expect(pageTexts(sourcePath)).toEqual(['Page 1', 'Page 3', 'Page 5']);
    expect(pdfInfo(sourcePath)).toMatchObject({ Title: 'Linked test document', Creator: 'Brannock', Pages: '3' });
    const read = JSON.parse(run('qpdf', ['--json=2', '--json-key=outlines', '--json-key=pagelabels', sourcePath])) as {
      outlines: Array<{ title: string; destpageposfrom1: number }>;
      pagelabels: Array<{ index: number; label: Record<string, string | number> }>;
    };
    expect(read.outlines.map((item) => [item.title, item.destpageposfrom1])).toEqual([['Chapter 1', 1], ['Chapter 3', 2], ['Chapter 5', 3]]);
    // Labels as they read in the source: i, 1, 3.
    expect(read.pagelabels.map(({ index, label }) => [index, label['/S'], label['/St'] ?? 1])).toEqual([[0, '/r', 1], [1, '/D', 1], [2, '/D', 3]]);
    const rewritten = await PDFDocument.load(readFileSync(sourcePath));
    const names = rewritten.catalog.lookup(PDFName.of('Names'), PDFDict).lookup(PDFName.of('Dests'), PDFDict).lookup(PDFName.of('Names'), PDFArray);
    expect(names.lookup(0)?.toString()).toBe('(first)');
    // "last" named the removed page 6: it goes.
    expect(rewritten.catalog.lookup(PDFName.of('Dests'))).toBeUndefined();
    expect(await linkTargets(readFileSync(sourcePath))).toEqual([[1], [1], [1]]);
  });

  it('refuses a source replaced since its pages were shown, before asking or writing anything', async () => {
    const { steps, seen } = setUp({ yes: true });
    const shown = await shownSource();
    const other = await makePdf(Array.from({ length: 3 }, () => [300, 400]), 'Other page');
    writeFileSync(join(folder, 'new.pdf'), other);
    renameSync(join(folder, 'new.pdf'), sourcePath);
    await runExtract(shown, [1, 2], { mode: 'separate', deleteAfter: true }, steps);
    expect(seen).toEqual(['busy', `alert ${changedSinceShownMessage('report.pdf')}`, 'idle']);
    expect(new Uint8Array(readFileSync(sourcePath))).toEqual(other);
  });

  it.each<[string, (other: Uint8Array) => void]>([
    ['renames its own copy over it', (other) => (writeFileSync(join(folder, 'saved.pdf'), other), renameSync(join(folder, 'saved.pdf'), sourcePath))],
    ['writes it in place', (other) => writeFileSync(sourcePath, other)],
  ])('does not rewrite a source that another program saved during the run (it %s)', async (_label, save) => {
    const { steps, seen } = setUp({ yes: true });
    const other = await makePdf(Array.from({ length: 6 }, () => [300, 400]), 'Edited page');
    steps.confirm = async (message) => (seen.push(`confirm ${message}`), save(other), true);
    await runExtract(await shownSource(), [2, 4], { mode: 'single', deleteAfter: true }, steps);
    expect(seen.slice(-3)).toEqual([`confirm ${DELETE_QUESTION}`, `alert ${changedSinceReadMessage(sourcePath)}`, 'idle']);
    expect(new Uint8Array(readFileSync(sourcePath))).toEqual(other);
    expect(pageTexts(join(folder, 'out.pdf'))).toEqual(['Source page 2', 'Source page 4']);
  });

  it('keeps the catalog entries that lead to no removed page: how it opens, its viewer settings, language', async () => {
    const { steps } = setUp({ yes: true });
    const source = await PDFDocument.load(await makeLinkedPdf(4, { outline: true }));
    const [first, second] = source.getPages().map((page) => page.ref);
    const { catalog, context } = source;
    catalog.set(PDFName.of('PageMode'), PDFName.of('UseOutlines'));
    catalog.set(PDFName.of('OpenAction'), context.obj([first, PDFName.of('Fit')]));
    catalog.set(PDFName.of('ViewerPreferences'), context.obj({ DisplayDocTitle: true }));
    catalog.set(PDFName.of('Lang'), PDFString.of('en-GB'));
    // Actions that jump to page 2, which goes: dropped.
    catalog.set(PDFName.of('AA'), context.obj({ WC: { S: 'GoTo', D: [second, PDFName.of('Fit')] } }));
    const script = context.register(context.obj({ S: 'JavaScript', JS: PDFString.of('app.alert(1)') }));
    catalog.set(PDFName.of('Names'), context.obj({ JavaScript: context.obj({ Names: [PDFString.of('hello'), script] }) }));
    writeFileSync(sourcePath, await source.save());
    await runExtract(await shownSource(4), [2], { mode: 'single', deleteAfter: true }, steps);
    qpdfCheck(sourcePath);
    const rewritten = await PDFDocument.load(readFileSync(sourcePath));
    const entry = (key: string) => rewritten.catalog.lookup(PDFName.of(key));
    expect(entry('PageMode')).toBe(PDFName.of('UseOutlines'));
    expect(entry('OpenAction')?.toString()).toBe(`[ ${rewritten.getPage(0).ref} /Fit ]`);
    expect(entry('ViewerPreferences')?.toString()).toMatch(/DisplayDocTitle true/);
    expect(entry('Lang')?.toString()).toBe('(en-GB)');
    expect(entry('AA')).toBeUndefined();
    expect(rewritten.catalog.lookup(PDFName.of('Names'), PDFDict).has(PDFName.of('JavaScript'))).toBe(true);
    expect(pageTexts(sourcePath)).toEqual(['Page 1', 'Page 3', 'Page 4']);
  });
});
