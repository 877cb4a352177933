import { PASSWORD_PROTECTED } from '../../shared/errors';
import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { PDFDocument } from 'pdf-lib';
import type { DocumentRecord, PickerOptions } from '../../platform/host';
import { OCR_LANGUAGES } from './languages';
import { DocumentFonts, FontFiles } from '../../shared/documentFonts';
import {
  barPercent,
  errorMessage,
  FALLBACK_ERROR,
  IDLE_RUN,
  overallPercent,
  pageTextBlock,
  RECOGNIZING_STATUS,
  runOcr,
  saveDialogOptions,
  shownPercent,
  linesOf,
  type OcrConfig,
  type OcrRunState,
  type OcrRunSteps,
  type OcrSource,
  type PageRecognition,
  type RecognizerLog,
} from './ocrTool';
import { installedLayerFonts, makeSource, read, tempFile } from '../../testing/ocrTestSupport';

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

  it('takes every line of every block in order, with its words, baseline and row height', () => {
    const box = (x0: number) => ({ x0, y0: 1, x1: x0 + 5, y1: 9 });
    const line = (texts: string[], baseline: (ReturnType<typeof box> & { has_baseline: boolean }) | null, rowHeight?: number) => ({
      words: texts.map((text, i) => ({ text, bbox: { ...box(i), extra: 1 }, confidence: 90 })),
      bbox: box(0),
      baseline,
      rowAttributes: rowHeight === undefined ? undefined : { rowHeight, ascenders: 2, descenders: -2 },
      confidence: 80,
    });
    const page = {
      blocks: [
        { paragraphs: [{ lines: [line(['a', 'b'], { x0: 0, y0: 8, x1: 10, y1: 9, has_baseline: true }, 7)] }, { lines: [line(['c'], null)] }] },
        { paragraphs: [{ lines: [line(['d'], { x0: 0, y0: 0, x1: 0, y1: 0, has_baseline: false }, 5)] }] },
      ],
    };
    expect(linesOf(page)).toEqual([
      { words: [{ text: 'a', bbox: box(0) }, { text: 'b', bbox: box(1) }], bbox: box(0), baseline: { x0: 0, y0: 8, x1: 10, y1: 9 }, rowHeight: 7 },
      { words: [{ text: 'c', bbox: box(0) }], bbox: box(0), baseline: null, rowHeight: undefined },
      { words: [{ text: 'd', bbox: box(0) }], bbox: box(0), baseline: null, rowHeight: 5 },
    ]);
    expect(linesOf({ blocks: null })).toEqual([]);
  });
});

/** One recognised line of `text`, its words side by side 140 pixels wide each. */
const recognized = (text: string): PageRecognition => {
  const words = text.split(' ').map((w, i) => ({ text: w, bbox: { x0: 200 + 150 * i, y0: 400, x1: 340 + 150 * i, y1: 480 } }));
  return { text, lines: [{ words, bbox: { x0: 200, y0: 400, x1: words.at(-1)!.bbox.x1, y1: 480 }, baseline: { x0: 200, y0: 470, x1: 900, y1: 470 } }] };
};
const SCALE_2_A4 = [2, 0, 0, -2, 0, 1684] as const;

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
      return { image: pageNumber, transform: SCALE_2_A4, dpi: 144 };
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
    layerFonts: installedLayerFonts,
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
    const run = fakeRun([{ text: 'First page\n', lines: [] }, { text: 'Zweite Seite – größer', lines: [] }]);
    await runOcr(doc, run.source, { language: 'deu', outputFormat: 'text' }, run.steps);
    expect(run.seen).toEqual([
      // Read for its scanned pictures.
      'read /docs/Scan.PDF',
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
      ['processing', 'Processing page 1...', 0, 2, 2],
      ['processing', 'Processing page 2...', 0, 2, 2],
      ['processing', 'Processing page 2...', 0.5, 2, 2],
      ['processing', 'Processing page 2...', 1, 2, 2],
      ['processing', 'Saving file...', 1, 2, 2],
      ['done', 'OCR completed successfully!', 1, 2, 2],
    ]);
  });

  it("shows the engine's records of a page as they come only once the last showing is old enough", async () => {
    // The clock stands still, so every record after the first comes too soon.
    vi.useFakeTimers({ toFake: ['performance'] });
    try {
      const run = fakeRun([recognized('a'), recognized('b')], {
        createRecognizer: async (_language, log) => ({
          recognize: async (image) => {
            for (const progress of [0.1, 0.2, 0.3]) log({ status: RECOGNIZING_STATUS, progress });
            return recognized(String(image));
          },
          terminate: async () => {},
        }),
      });
      await runOcr(doc, run.source, TEXT, run.steps);
      expect(run.runStates.map(({ progress, currentPage }) => [currentPage, progress])).toEqual([
        [0, 0],
        [1, 0],
        [1, 0.1],
        [2, 0],
        [2, 0],
        [2, 0.1],
        [2, 1],
        [2, 1],
        [2, 1],
      ]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('reads pages side by side in several recognizers, one drawing at a time, keeping the pages in order', async () => {
    const texts = ['one', 'two', 'three', 'four', 'five'];
    const workers: string[][] = [];
    let drawing = 0;
    let mostDrawing = 0;
    const run = fakeRun(
      texts.map((text) => ({ text, lines: [] })),
      { recognizerCount: () => 3 },
    );
    const recognizerOf = run.steps.createRecognizer;
    run.steps.createRecognizer = async (language, log) => {
      const recognizer = await recognizerOf(language, log);
      const read: string[] = [];
      workers.push(read);
      return {
        ...recognizer,
        // Later pages come back first: the order of the output must not follow the finishing order.
        recognize: async (image, dpi) => {
          await new Promise((resolve) => setTimeout(resolve, (6 - (image as number)) * 5));
          read.push(String(image));
          return recognizer.recognize(image, dpi);
        },
      };
    };
    const render = run.source.renderPage;
    run.source.renderPage = async (pageNumber, parsed) => {
      mostDrawing = Math.max(mostDrawing, ++drawing);
      await new Promise((resolve) => setTimeout(resolve, 2));
      drawing--;
      return render(pageNumber, parsed);
    };
    await runOcr(doc, run.source, TEXT, run.steps);
    expect(new TextDecoder().decode(run.written[0].bytes)).toBe(texts.map((text, i) => pageTextBlock(i + 1, text)).join(''));
    expect(workers.length).toBe(3);
    expect(workers.flat().sort()).toEqual(['1', '2', '3', '4', '5']);
    expect(workers.every((read) => read.length > 0)).toBe(true);
    expect(mostDrawing).toBe(1);
    expect(run.seen.filter((step) => step === 'terminate').length).toBe(3);
    expect(run.final()).toMatchObject({ status: 'done', currentPage: 5, totalPages: 5 });
    expect(run.runStates.every((state) => overallPercent(state) <= 100)).toBe(true);
  });

  it("hands each page's picture to the recognizer with that picture's resolution", async () => {
    const run = fakeRun([recognized('a'), recognized('b')], { recognizerCount: () => 2 });
    const render = run.source.renderPage;
    run.source.renderPage = async (pageNumber, parsed) => ({ ...(await render(pageNumber, parsed)), dpi: [150, 300][pageNumber - 1] });
    const recognizerOf = run.steps.createRecognizer;
    const read: Array<[unknown, number]> = [];
    run.steps.createRecognizer = async (language, log) => {
      const recognizer = await recognizerOf(language, log);
      return { ...recognizer, recognize: async (image, dpi) => (read.push([image, dpi]), recognizer.recognize(image, dpi)) };
    };
    await runOcr(doc, run.source, TEXT, run.steps);
    expect(read.sort()).toEqual([
      [1, 150],
      [2, 300],
    ]);
  });

  it('hands the source the document as the writing library read it, and draws a page whose picture the engine cannot read', async () => {
    const run = fakeRun([recognized('one'), recognized('two')]);
    const given: unknown[] = [];
    // Page 1 is taken from the file as it is, in bytes the engine refuses; page 2 is drawn.
    run.source.renderPage = async (pageNumber, parsed) => {
      given.push(parsed);
      const drawn = { image: pageNumber, transform: SCALE_2_A4, dpi: 144 };
      return pageNumber === 1 ? { image: 'unreadable', transform: [9, 0, 0, -9, 0, 0] as const, dpi: 300, redraw: async () => (run.seen.push('redraw 1'), drawn) } : drawn;
    };
    const recognizerOf = run.steps.createRecognizer;
    run.steps.createRecognizer = async (language, log) => {
      const recognizer = await recognizerOf(language, log);
      return { ...recognizer, recognize: async (image, dpi) => (image === 'unreadable' ? Promise.reject('Error: Error attempting to read image.') : recognizer.recognize(image, dpi)) };
    };
    await runOcr(doc, run.source, PDF, run.steps);
    expect(run.final().status).toBe('done');
    expect(run.seen).toContain('redraw 1');
    expect(given.every((parsed) => parsed instanceof PDFDocument && parsed.getPageCount() === 2)).toBe(true);
    // Page 1's words are placed by the drawn picture's transform, not the refused one's: as in a run that only draws.
    const drawnOnly = fakeRun([recognized('one'), recognized('two')]);
    await runOcr(doc, drawnOnly.source, PDF, drawnOnly.steps);
    const words = (bytes: Uint8Array) => read('pdftotext', ['-bbox', tempFile('out.pdf', bytes), '-']).match(/<word [^>]*>[^<]*<\/word>/g);
    expect(words(run.written[0].bytes)).toEqual(words(drawnOnly.written[0].bytes));
    expect(words(run.written[0].bytes)?.some((word) => word.endsWith('>one</word>'))).toBe(true);
  });

  it('draws the first page while the recognizer starts, and the next one while it reads', async () => {
    const run = fakeRun([recognized('a'), recognized('b'), recognized('c')]);
    const recognizerOf = run.steps.createRecognizer;
    let ready!: () => void;
    const started = new Promise<void>((resolve) => (ready = resolve));
    const readWhile: string[][] = [];
    run.steps.createRecognizer = async (language, log) => {
      const recognizer = await recognizerOf(language, log);
      await started;
      return {
        ...recognizer,
        recognize: async (image, dpi) => {
          // Whatever is drawn by the time a page's reading ends was drawn while it was read.
          await new Promise((resolve) => setTimeout(resolve, 0));
          readWhile.push(run.seen.filter((step) => step.startsWith('render')));
          return recognizer.recognize(image, dpi);
        },
      };
    };
    const finished = runOcr(doc, run.source, TEXT, run.steps);
    await vi.waitFor(() => expect(run.seen).toContain('render 1'));
    expect(run.seen).not.toContain('render 2');
    ready();
    await finished;
    expect(readWhile).toEqual([
      ['render 1', 'render 2'],
      ['render 1', 'render 2', 'render 3'],
      ['render 1', 'render 2', 'render 3'],
    ]);
    expect(new TextDecoder().decode(run.written[0].bytes)).toBe(['a', 'b', 'c'].map((text, i) => pageTextBlock(i + 1, text)).join(''));
  });

  it('ends every recognizer and writes nothing when one of several fails', async () => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const run = fakeRun([recognized('a'), recognized('b'), recognized('c')], { recognizerCount: () => 2 });
    const recognizerOf = run.steps.createRecognizer;
    let made = 0;
    run.steps.createRecognizer = async (language, log) => {
      const recognizer = await recognizerOf(language, log);
      const failing = ++made === 2;
      return { ...recognizer, recognize: async (image, dpi) => (failing ? Promise.reject('recognition failed') : recognizer.recognize(image, dpi)) };
    };
    await runOcr(doc, run.source, TEXT, run.steps);
    expect(run.written).toEqual([]);
    expect(run.final()).toMatchObject({ status: 'error', message: 'recognition failed' });
    expect(run.seen.filter((step) => step === 'terminate').length).toBe(2);
    consoleError.mockRestore();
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

  it('lays words of any script over their pages, read back in order', async () => {
    const run = fakeRun([recognized('Съешь же ещё этих мягких булок'), recognized('Où est la bibliothèque ?')]);
    await runOcr(doc, run.source, { language: 'rus', outputFormat: 'pdf' }, run.steps);
    expect(run.final().status).toBe('done');
    const path = tempFile('Scan_ocr.pdf', run.written[0].bytes);
    const pages = read('pdftotext', [path, '-']).split('\f');
    expect(pages[0]).toContain('Съешь же ещё этих мягких булок');
    expect(pages[1]).toContain('Où est la bibliothèque ?');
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
    ['an encrypted source, before the dialog', PDF, { read: async () => encryptedBytes }, [recognized('a')], /^The document is password-protected, so this tool cannot rewrite it\.$/, [], PASSWORD_PROTECTED],
    ['a source the host cannot read', PDF, { read: () => Promise.reject('No such file: /docs/Scan.PDF') }, [recognized('a')], /^No such file/, [], 'OCR process failed.'],
    [
      'a text layer font that cannot be read',
      PDF,
      { layerFonts: (target) => new DocumentFonts(target, new FontFiles(['fonts/a.ttf'], () => Promise.reject(new Error('The font fonts/a.ttf could not be read (404)')))) },
      [recognized('fine')],
      /^The font fonts\/a\.ttf could not be read \(404\)$/,
      ['worker', 'terminate'],
      'OCR process failed.',
    ],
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

  it.each([
    ['while the worker starts', 'starting'],
    ['while a page is recognised', 'recognizing'],
  ])('cancelled %s: ends the worker, writes nothing and goes back to idle', async (_, when) => {
    const cancel = new AbortController();
    const base = fakeRun([recognized('a'), recognized('b')]);
    let ready!: () => void;
    const run = fakeRun([recognized('a'), recognized('b')], {
      createRecognizer: async (language, log) => {
        const made = await base.steps.createRecognizer(language, log);
        const terminate = async () => void run.seen.push('terminate');
        if (when === 'starting') {
          cancel.abort();
          // The worker becomes ready only after the user gave up on it.
          await new Promise<void>((resolve) => (ready = resolve));
          return { ...made, terminate };
        }
        return { recognize: () => (cancel.abort(), new Promise(() => {})), terminate };
      },
    });
    const finished = runOcr(doc, run.source, PDF, run.steps, cancel.signal);
    await finished;
    if (when === 'starting') {
      expect(run.seen).not.toContain('terminate');
      ready();
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    expect(run.written).toEqual([]);
    expect(run.final()).toEqual(IDLE_RUN);
    expect(run.seen.filter((step) => step.startsWith('progress'))).toEqual(['progress processing', 'progress idle']);
    expect(run.seen.filter((step) => step === 'terminate')).toEqual(['terminate']);
    expect(run.seen.some((step) => step.startsWith('error') || step.startsWith('success'))).toBe(false);
  });

  it.each([
    ['a finished run', {}, ['release', 'release']],
    ['a run whose file cannot be written, after every page was read', { write: () => Promise.reject('Permission denied') }, ['release', 'release']],
    ['a run one of whose pages fails', { recognizeFails: 2 }, ['terminate', 'terminate']],
  ])('hands back the recognizers of %s only when they are idle', async (_, { recognizeFails, ...overrides }: Partial<OcrRunSteps> & { recognizeFails?: number }, ends) => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    const base = fakeRun([recognized('a'), recognized('b'), recognized('c')]);
    const run = fakeRun([recognized('a'), recognized('b'), recognized('c')], {
      recognizerCount: () => 2,
      createRecognizer: async (language, log) => {
        const made = await base.steps.createRecognizer(language, log);
        return {
          recognize: (image, dpi) => (image === recognizeFails ? Promise.reject('recognition failed') : made.recognize(image, dpi)),
          terminate: async () => void run.seen.push('terminate'),
          release: async () => void run.seen.push('release'),
        };
      },
      ...overrides,
    });
    await runOcr(doc, run.source, TEXT, run.steps);
    expect(run.seen.filter((step) => step === 'release' || step === 'terminate')).toEqual(ends);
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
