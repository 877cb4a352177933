import { PASSWORD_PROTECTED } from '../../shared/errors';
import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord, PickerOptions } from '../../platform/host';
import { OCR_LANGUAGES } from './languages';
import {
  barPercent,
  errorMessage,
  FALLBACK_ERROR,
  IDLE_RUN,
  overallPercent,
  runOcr,
  saveDialogOptions,
  shownPercent,
  wordsOf,
  type OcrConfig,
  type OcrRunState,
  type OcrRunSteps,
  type OcrSource,
  type PageRecognition,
  type RecognizerLog,
} from './ocrTool';
import { makeSource, read, tempFile } from '../../testing/ocrTestSupport';

const doc: DocumentRecord = { name: 'Scan.PDF', size: '1 KB', date: '0', path: '/docs', full_path: '/docs/Scan.PDF', is_locked: false };
const state = (currentPage: number, totalPages: number, progress: number): OcrRunState => ({ ...IDLE_RUN, currentPage, totalPages, progress });

describe('percentage', () => {
  it.each([
    ['while the worker starts', state(0, 4, 0), 0, 0, 5],
    ['half way through page 2 of 4', state(2, 4, 0.5), 37.5, 38, 37.5],
    ['while saving', state(4, 4, 1), 100, 100, 100],
    ['with no pages', state(0, 0, 0.7), 0, 0, 5],
    ['a quarter into page 1 of 3', state(1, 3, 0.25), 25 / 3, 8, 25 / 3],
  ])('%s', (_, run, overall, shown, bar) => {
    expect(overallPercent(run)).toBeCloseTo(overall, 9);
    expect(shownPercent(run)).toBe(shown);
    expect(barPercent(run)).toBeCloseTo(bar, 9);
  });
});

describe('settings', () => {
  it.each([
    ['pdf', { title: 'Save OCR PDF', defaultPath: 'Scan_ocr.pdf', filters: [{ name: 'PDF Document', extensions: ['pdf'] }] }],
    ['text', { title: 'Save OCR Text', defaultPath: 'Scan_ocr.txt', filters: [{ name: 'Text File', extensions: ['txt'] }] }],
  ] as const)('asks for a %s destination named after the source', (format, options) => {
    expect(saveDialogOptions('Scan.PDF', format)).toEqual(options);
  });

  it('offers 85 languages with unique codes, English among them', () => {
    expect(OCR_LANGUAGES).toHaveLength(85);
    expect(new Set(OCR_LANGUAGES.map((language) => language.code)).size).toBe(85);
    expect(OCR_LANGUAGES.find((language) => language.code === 'eng')?.name).toBe('English');
  });

  it.each([
    ['a host error text', 'failed to write /out/x.pdf', 'failed to write /out/x.pdf'],
    ['an Error', new Error('Network error while fetching eng.traineddata'), 'Network error while fetching eng.traineddata'],
    ['an Error without message', new Error(''), FALLBACK_ERROR],
    ['an empty text', '', FALLBACK_ERROR],
    ['nothing', undefined, FALLBACK_ERROR],
    ['a record without message', { code: 3 }, FALLBACK_ERROR],
  ])('reads %s as the shown failure', (_, error, message) => {
    expect(errorMessage(error)).toBe(message);
  });

  it('takes the words of every line of every block in order', () => {
    const box = (x0: number) => ({ x0, y0: 1, x1: x0 + 5, y1: 9 });
    const line = (...texts: string[]) => ({ words: texts.map((text, i) => ({ text, bbox: box(i), confidence: 90 })) });
    const page = { blocks: [{ paragraphs: [{ lines: [line('a', 'b')] }, { lines: [line('c')] }] }, { paragraphs: [{ lines: [line('d')] }] }] };
    expect(wordsOf(page)).toEqual([
      { text: 'a', bbox: box(0) },
      { text: 'b', bbox: box(1) },
      { text: 'c', bbox: box(0) },
      { text: 'd', bbox: box(0) },
    ]);
    expect(wordsOf({ blocks: null })).toEqual([]);
  });
});

const WORD_BOX = { x0: 200, y0: 400, x1: 600, y1: 480 };
const recognized = (text: string): PageRecognition => ({ text, words: text.split(' ').map((w) => ({ text: w, bbox: WORD_BOX })) });

/** A fake run around real pdf-lib: records what the run did, in order. */
function fakeRun(pages: PageRecognition[], overrides: Partial<OcrRunSteps> = {}) {
  const seen: string[] = [];
  const written: Array<{ path: string; bytes: Uint8Array }> = [];
  const asked: PickerOptions[] = [];
  let run: OcrRunState = { ...IDLE_RUN };
  const runStates: OcrRunState[] = [];
  let logger: ((record: RecognizerLog) => void) | null = null;
  const source: OcrSource = {
    numPages: pages.length,
    renderPage: async (pageNumber) => {
      seen.push(`render ${pageNumber}`);
      return { image: pageNumber, viewport: { width: 1190, height: 1684 } };
    },
  };
  const steps: OcrRunSteps = {
    read: async (record) => (seen.push(`read ${record.full_path}`), sourceBytes),
    askPath: async (options) => (asked.push(options), seen.push('ask'), '/out/chosen'),
    write: async (path, bytes) => void (seen.push(`write ${path}`), written.push({ path, bytes })),
    createRecognizer: async (language, log) => {
      seen.push(`worker ${language}`);
      logger = log;
      log({ status: 'loading language traineddata', progress: 0.5 });
      return {
        recognize: async (image) => {
          logger!({ status: 'recognizing text', progress: 0.5 });
          return pages[(image as number) - 1];
        },
        terminate: async () => void seen.push('terminate'),
      };
    },
    setRunState: (change) => {
      run = { ...run, ...change };
      runStates.push(run);
    },
    sendProgress: (status) => void seen.push(`progress ${status}`),
    notify: (type, message) => void seen.push(`${type} ${message}`),
    ...overrides,
  };
  return { steps, source, seen, written, asked, runStates, final: () => run };
}

let sourceBytes: Uint8Array;
let encryptedBytes: Uint8Array;
beforeAll(async () => {
  sourceBytes = await makeSource(['Printed one', 'Printed two']);
  const plainPath = tempFile('plain.pdf', sourceBytes);
  const lockedPath = plainPath.replace(/plain\.pdf$/, 'locked.pdf');
  read('qpdf', ['--encrypt', 'user', 'owner', '256', '--', plainPath, lockedPath]);
  encryptedBytes = readFileSync(lockedPath);
});

const TEXT: OcrConfig = { language: 'eng', outputFormat: 'text' };
const PDF: OcrConfig = { language: 'eng', outputFormat: 'pdf' };

describe('runOcr', () => {
  it('writes the text of every page under its heading, as UTF-8', async () => {
    const run = fakeRun([{ text: 'First page\n', words: [] }, { text: 'Zweite Seite – größer', words: [] }]);
    await runOcr(doc, run.source, { language: 'deu', outputFormat: 'text' }, run.steps);
    expect(run.seen).toEqual([
      'ask',
      'progress processing',
      'worker deu',
      'render 1',
      'render 2',
      'write /out/chosen',
      'progress done',
      'success OCR completed and saved!',
      'terminate',
    ]);
    expect(new TextDecoder().decode(run.written[0].bytes)).toBe(
      '--- Page 1 ---\n\nFirst page\n\n\n--- Page 2 ---\n\nZweite Seite – größer\n\n',
    );
    expect(run.written[0].bytes[0]).toBe(0x2d); // no byte-order mark
    expect(run.asked[0].defaultPath).toBe('Scan_ocr.txt');
  });

  it('walks the run state from starting through each page to done, the logger filling in', async () => {
    const run = fakeRun([recognized('a'), recognized('b')]);
    await runOcr(doc, run.source, TEXT, run.steps);
    const view = run.runStates.map(({ status, message, progress, currentPage, totalPages }) => [status, message, progress, currentPage, totalPages]);
    expect(view).toEqual([
      ['initializing', 'Initializing Tesseract Engine...', 0, 0, 2],
      ['initializing', 'loading language traineddata', 0, 0, 2],
      ['processing', 'Processing page 1...', 0, 1, 2],
      ['processing', 'Processing page 1...', 0.5, 1, 2],
      ['processing', 'Processing page 2...', 0, 2, 2],
      ['processing', 'Processing page 2...', 0.5, 2, 2],
      ['processing', 'Saving file...', 1, 2, 2],
      ['done', 'OCR completed successfully!', 1, 2, 2],
    ]);
  });

  it('writes a searchable copy that keeps the source and carries the words', async () => {
    const run = fakeRun([recognized('Alpha Beta'), recognized('Gamma')]);
    await runOcr(doc, run.source, PDF, run.steps);
    expect(run.seen.slice(0, 2)).toEqual(['read /docs/Scan.PDF', 'ask']);
    expect(run.seen.at(-2)).toBe('success OCR completed and saved!');
    expect(run.asked[0]).toEqual(saveDialogOptions('Scan.PDF', 'pdf'));

    const path = tempFile('Scan_ocr.pdf', run.written[0].bytes);
    read('qpdf', ['--check', path]);
    const info = read('pdfinfo', [path]);
    expect(info).toMatch(/^Creator:\s+Brannock$/m);
    expect(info).toMatch(/^Producer:\s+Brannock$/m);
    expect(info).toMatch(/^Pages:\s+2$/m);
    const pages = read('pdftotext', [path, '-']).split('\f');
    for (const text of ['Printed one', 'Alpha', 'Beta']) expect(pages[0]).toContain(text);
    expect(pages[1]).toMatch(/Printed two[\s\S]*Gamma/);
    expect(pages[0]).not.toMatch(/Gamma/);
  });

  it('stops at a cancelled dialog without starting a worker or writing', async () => {
    for (const config of [TEXT, PDF]) {
      const run = fakeRun([recognized('a')], { askPath: async () => null });
      await runOcr(doc, run.source, config, run.steps);
      expect(run.seen.filter((step) => !step.startsWith('read'))).toEqual(['progress idle']);
      expect(run.runStates).toEqual([]);
    }
  });

  const failures: Array<[string, OcrConfig, Partial<OcrRunSteps>, PageRecognition[], RegExp, string[], string]> = [
    ['an encrypted source, before the dialog', PDF, { read: async () => encryptedBytes }, [recognized('a')], /encrypted/i, [], PASSWORD_PROTECTED],
    ['a source the host cannot read', PDF, { read: () => Promise.reject('No such file: /docs/Scan.PDF') }, [recognized('a')], /^No such file/, [], 'OCR process failed.'],
    ['a word outside WinAnsi', PDF, {}, [recognized('fine'), recognized('Łódź')], /WinAnsi cannot encode "Ł" \(0x0141\)/, ['worker', 'terminate'], 'OCR process failed.'],
    ['a worker that cannot load its data', TEXT, { createRecognizer: () => Promise.reject('Network error while fetching deu') }, [recognized('a')], /^Network error/, [], 'OCR process failed.'],
    ['an unwritable destination', TEXT, { write: () => Promise.reject('Permission denied') }, [recognized('a')], /^Permission denied$/, ['worker', 'terminate'], 'OCR process failed.'],
  ];
  it.each(failures)('fails on %s: error state, notices, nothing written, worker ended', async (_, config, overrides, pages, message, worker, notice) => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const run = fakeRun(pages, overrides);
    await runOcr(doc, run.source, config, run.steps);
    expect(run.written).toEqual([]);
    const final = run.final();
    expect([final.status, final.progress, final.currentPage, final.totalPages]).toEqual(['error', 0, 0, pages.length]);
    expect(final.message).toMatch(message);
    expect(run.seen.filter((step) => step.startsWith('worker') || step === 'terminate').map((step) => step.split(' ')[0])).toEqual(worker);
    expect(run.seen.slice(-2 - (worker.includes('terminate') ? 1 : 0))).toEqual(
      ['progress error', `error ${notice}`, ...(worker.includes('terminate') ? ['terminate'] : [])],
    );
    expect(consoleError).toHaveBeenCalledWith('OCR Error:', expect.anything());
    consoleError.mockRestore();
  });

  it('keeps a finished run finished when ending the worker fails', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const base = fakeRun([recognized('a')]);
    const run = fakeRun([recognized('a')], {
      createRecognizer: async (language, log) => ({ ...(await base.steps.createRecognizer(language, log)), terminate: () => Promise.reject('gone') }),
    });
    await runOcr(doc, run.source, TEXT, run.steps);
    expect(run.final().status).toBe('done');
    expect(run.written).toHaveLength(1);
    consoleError.mockRestore();
  });
});
