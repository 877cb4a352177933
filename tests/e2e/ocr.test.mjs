// The OCR tool in the real program: pages with known printed text are
// recognised by the bundled engine with no network, and the searchable PDF and
// the text file land where the save dialog says, checked with poppler and qpdf.
// Scanned French and Russian pages (pictures made here) are read with the
// bundled French data and the Russian data of the system's package.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { faxPdf, inOrder, lettersOf, printedColumns, printedPicture, SCAN_DPI, scannedPdf } from '../fixtures/ocr/make.mjs';
import { launchApp, scratchFolder } from './harness.mjs';
import { expectNothingToStartOn } from './unopened.mjs';

// Large, clear words so the check can be exact about them.
const PAGES = [
  ['QUICK BROWN FOX', 'JUMPS OVER'],
  ['LAZY SLEEPING DOG', 'ORANGE GARDEN'],
];
const RECOGNITION_TIMEOUT = 180_000;

async function makeScan(path) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.HelveticaBold);
  for (const lines of PAGES) {
    const page = doc.addPage([420, 220]);
    lines.forEach((line, i) => page.drawText(line, { x: 30, y: 150 - i * 60, size: 36, font }));
  }
  writeFileSync(path, await doc.save());
}

const FRENCH = ['Le renard brun saute par-dessus le chien', 'paresseux près de la rivière où les élèves', 'étudient deux questions de géographie.'];
const RUSSIAN = ['Съешь же ещё этих мягких французских', 'булок, да выпей чаю. Два вопроса', 'по географии остались без ответа.'];
// Two columns: read as one block, the lines of both would run together.
const COLUMNS = [
  ['Съешь же ещё этих', 'мягких французских', 'булок, да выпей чаю.', 'Широкая электрификация', 'южных губерний даст'],
  ['Два вопроса по', 'географии остались', 'без ответа вчера.', 'мощный толчок подъёму', 'сельского хозяйства.'],
];
const SYSTEM_DATA = '/usr/share/tesseract-ocr/5/tessdata';
/** Where a language data file's network starts: the offset its table of parts gives part 17. */
const networkAt = (data) => Number(Buffer.from(data.buffer, data.byteOffset, data.byteLength).readBigInt64LE(4 + 17 * 8));
/** Language data files as a broken download or disk leaves them, under the codes of languages not installed here. */
const DAMAGED_DATA = (sound, network = networkAt(sound)) => [
  ['deu', new Uint8Array()],
  ['ita', sound.subarray(0, sound.length / 2)],
  // Sound in its layout, the start of its network (part 17) overwritten: only the engine can tell.
  ['spa', Uint8Array.from(sound, (byte, i) => (i >= network && i < network + 4096 ? 0xff : byte))],
  ['ukr', Uint8Array.from({ length: 65536 }, (_, i) => (i * 7919 + 13) % 251)],
];
const LANGUAGE_NAMES = { deu: 'German', ita: 'Italian', spa: 'Spanish', ukr: 'Ukrainian' };

/** The words of a text as the recogniser splits them, punctuation kept. */
const printedWords = (text) => text.split(/\s+/).filter(Boolean);

/** The words of a text, upper case, for a loose comparison. */
const wordsIn = (text) => text.toUpperCase().match(/[A-Z]+/g) ?? [];

function assertRecognised(text, lines) {
  const found = new Set(wordsIn(text));
  const expected = wordsIn(lines.join(' '));
  const missing = expected.filter((word) => !found.has(word));
  // One misread word of the set is tolerated; the rest must be exact.
  assert.ok(missing.length <= 1, `missing ${missing.join(', ')} in ${JSON.stringify(text)}`);
}

describe('OCR tool', () => {
  let app;
  let folder;
  const textOf = (css) => app.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [css]);
  const clickText = async (text, css) => app.click(await app.findByText(text, css));
  const notices = () => app.execute(`return window.__notices.splice(0);`);
  const savesSeen = () => app.hostLog().filter((entry) => entry.dialog === 'save');
  const viewStatus = () => app.execute(`return document.querySelector('[data-testid=ocr-view]')?.dataset.status ?? null;`);
  const startButton = () => app.execute(`return [...document.querySelectorAll('[data-testid=ocr-options] button')].at(-1);`);

  async function openTool() {
    await app.click(await app.find('[data-tool="Merge"]'));
    await app.click(await app.find('[data-tool="OCR"]'));
    await app.waitFor(`return document.querySelector('[data-testid=ocr-document]')?.textContent.includes('pages');`);
  }

  // Presses "Start OCR" with the dialog answered by `answer`; resolves once the save dialog was shown.
  async function start(answer) {
    app.setDialogs({ pick: [answer] });
    const saves = savesSeen().length;
    await app.waitFor(`return document.querySelector('[data-sonner-toast]') === null;`, { timeout: 10000 });
    await clickText('Start OCR', '[data-testid=ocr-options] button');
    for (let i = 0; savesSeen().length === saves; i++) {
      assert.ok(i < 200, 'the save dialog was never asked for');
      await new Promise((r) => setTimeout(r, 50));
    }
    return savesSeen().at(-1);
  }

  const finished = () =>
    app.waitFor(`return ['done', 'error'].includes(document.querySelector('[data-testid=ocr-view]')?.dataset.status);`, {
      timeout: RECOGNITION_TIMEOUT,
    });

  before(async () => {
    folder = scratchFolder('korvel-ocr-');
    await makeScan(join(folder, 'Scan.PDF'));
    writeFileSync(join(folder, 'broken.pdf'), 'not a PDF at all\n');
    const french = printedPicture(join(folder, 'french.png'), FRENCH);
    await scannedPdf(join(folder, 'french.pdf'), [french]);
    await scannedPdf(join(folder, 'russian.pdf'), [printedPicture(join(folder, 'russian.png'), RUSSIAN)]);
    await faxPdf(join(folder, 'fax.pdf'), french);
    await scannedPdf(join(folder, 'columns.pdf'), [printedColumns(join(folder, 'columns.png'), COLUMNS, { width: 1900, height: 700, columnWidth: 1000 })]);
    // Long enough that a cancel always lands mid-run, however fast the machine is beside the test.
    await scannedPdf(join(folder, 'long.pdf'), new Array(60).fill(french));
    // The system's language data as the program finds it, with only Russian installed.
    const tessdata = join(folder, 'tessdata');
    mkdirSync(tessdata);
    copyFileSync(join(SYSTEM_DATA, 'rus.traineddata'), join(tessdata, 'rus.traineddata'));
    const sound = readFileSync(join(SYSTEM_DATA, 'rus.traineddata'));
    for (const [code, bytes] of DAMAGED_DATA(sound)) writeFileSync(join(tessdata, `${code}.traineddata`), bytes);
    // Opens without a password, yet is encrypted: no copy of it can be rewritten.
    execFileSync('qpdf', ['--encrypt', '', 'owner', '256', '--', join(folder, 'french.pdf'), join(folder, 'owner-only.pdf')]);
    app = await launchApp({ env: { TESSDATA_PREFIX: tessdata } });
    await app.waitUntilShown();
    await app.execute(`
      window.__notices = [];
      window.__progress = [];
      document.addEventListener('app-notification', (e) => __notices.push(e.detail.type + ' ' + e.detail.message));
      document.addEventListener('ocr-progress', (e) => __progress.push(e.detail.status));`);
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [['Scan.PDF', 'broken.pdf', 'french.pdf', 'russian.pdf', 'long.pdf', 'fax.pdf', 'owner-only.pdf', 'columns.pdf'].map((name) => join(folder, name))] });
    await clickText('Import File', 'button');
    await app.waitFor(`return document.querySelector('[data-testid=document-picker]')?.textContent === 'Scan.PDF';`);
    await clickText('Done', 'button');
    await app.click(await app.find('[data-tool="OCR"]'));
    await app.waitFor(`return document.querySelector('[data-testid=ocr-document]')?.textContent.includes('pages');`);
  });
  after(() => app?.quit());

  it('shows the idle card with the document and the settings panel', async () => {
    await app.waitFor(`return document.querySelector('[data-testid=ocr-document] [data-rendered=true]') !== null;`);
    assert.equal(
      await textOf('[data-testid=ocr-view]'),
      'OCR EngineExtract text or make this document searchable using the offline Tesseract engine.' +
        'Ready to ScanConfigure your language and output format in the right sidebar, then click Start OCR. This process runs completely offline.' +
        'Scan.PDF2 pages',
    );
    const panel = await app.execute(`
      const root = document.querySelector('[data-testid=ocr-options]');
      const select = root.querySelector('select');
      return { headings: [...root.querySelectorAll('h4')].map((h) => h.textContent), language: select.value,
        chosen: select.selectedOptions[0].textContent, count: select.options.length,
        pressed: [...root.querySelectorAll('button[aria-pressed]')].map((b) => b.getAttribute('aria-pressed') + ' ' + b.textContent),
        border: getComputedStyle(root.querySelector('button[aria-pressed=true]')).borderColor };`);
    assert.deepEqual(panel, {
      headings: ['Recognition Settings', 'Output Format'],
      language: 'eng',
      chosen: 'English',
      count: 85,
      pressed: [
        'true Searchable PDFCreates a copy of the PDF with selectable and searchable text overlay.',
        'false Raw Text File (.txt)Extracts all recognized text into a plain text document.',
      ],
      border: 'rgb(177, 42, 39)',
    });
    await app.screenshot(join(folder, 'idle.png'));
  });

  it('makes a searchable PDF whose invisible words poppler reads, keeping the printed text', async () => {
    const out = join(folder, 'searchable.pdf');
    // What the panel and the card show during the run, recorded in the page: on a busy
    // machine a two-page run can end before a poll from here sees it going.
    await app.execute(`
      window.__shown = [];
      const note = () => {
        const button = [...document.querySelectorAll('[data-testid=ocr-options] button')].at(-1);
        const state = [document.querySelector('[data-testid=ocr-options] select').disabled, button.textContent,
          document.querySelector('[data-testid=ocr-progress]')?.textContent ?? null];
        if (JSON.stringify(state) !== JSON.stringify(__shown.at(-1))) __shown.push(state);
      };
      window.__watch = new MutationObserver(note);
      __watch.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });`);
    const dialog = await start([out]);
    assert.deepEqual([dialog.title, dialog.defaultPath, dialog.filters], ['Save OCR PDF', 'Scan_ocr.pdf', [{ name: 'PDF Document', extensions: ['pdf'] }]]);
    if ((await viewStatus()) === 'processing') await app.screenshot(join(folder, 'processing.png'));
    await finished();
    const shown = await app.execute(`__watch.disconnect(); return __shown;`);
    // The panel is busy while the run goes: grey button, spinner text, language list locked.
    const busy = shown.filter(([locked, button, progress]) => locked && button === 'Processing...' && progress);
    assert.ok(busy.length > 0, JSON.stringify(shown));
    assert.ok(busy.some(([, , progress]) => /^Processing Document\.\.\.\d+%.+Page [12] of 2Cancel$/.test(progress)), JSON.stringify(shown));

    assert.equal(await viewStatus(), 'done', await textOf('[data-testid=ocr-card]'));
    assert.deepEqual(await notices(), ['success OCR completed and saved!']);
    assert.equal(await textOf('[data-testid=ocr-card]'), 'OCR Complete!Your document has been successfully processed and saved to your computer.Scan Another Document');
    assert.equal(await app.execute(`return document.querySelector('[data-testid=ocr-options] select').disabled;`), false);
    await app.screenshot(join(folder, 'done.png'));

    execFileSync('qpdf', ['--check', out]);
    const info = execFileSync('pdfinfo', [out], { encoding: 'utf8' });
    assert.match(info, /^Creator:\s+Brannock$/m);
    assert.match(info, /^Pages:\s+2$/m);
    PAGES.forEach((lines, i) => {
      // The printed text once, and the recognised copy of it again. (poppler drops text drawn
      // exactly over the same text, as the recognised words now are; mupdf keeps both.)
      const page = execFileSync('mutool', ['draw', '-q', '-F', 'txt', '-o', '-', out, String(i + 1)], { encoding: 'utf8' });
      const counts = wordsIn(page).filter((word) => word === wordsIn(lines[0])[0]).length;
      assert.ok(counts >= 2, `page ${i + 1}: ${JSON.stringify(page)}`);
    });
    await clickText('Scan Another Document', 'button');
    assert.equal(await viewStatus(), 'idle');
  });

  it('writes the recognised text of both pages under their headings', async () => {
    await openTool();
    await clickText('Raw Text File (.txt)', '[data-testid=ocr-options] button span');
    const out = join(folder, 'scan.txt');
    const dialog = await start([out]);
    assert.deepEqual([dialog.title, dialog.defaultPath, dialog.filters], ['Save OCR Text', 'Scan_ocr.txt', [{ name: 'Text File', extensions: ['txt'] }]]);
    await finished();
    assert.equal(await viewStatus(), 'done', await textOf('[data-testid=ocr-card]'));
    assert.deepEqual(await notices(), ['success OCR completed and saved!']);

    const text = readFileSync(out, 'utf8');
    const parts = text.split(/--- Page (\d) ---\n\n/);
    assert.deepEqual([parts[0], parts[1], parts[3]], ['', '1', '2'], JSON.stringify(text));
    assertRecognised(parts[2], PAGES[0]);
    assertRecognised(parts[4], PAGES[1]);
    assert.ok(parts[4].endsWith('\n\n'));
  });

  it('finishes a run left going when the tool is switched away, without holding the new panel', async () => {
    await openTool();
    await clickText('Raw Text File (.txt)', '[data-testid=ocr-options] button span');
    const out = join(folder, 'left-going.txt');
    await start([out]);
    await app.waitFor(`return document.querySelector('[data-testid=ocr-view]').dataset.status !== 'idle';`);
    await openTool();
    assert.equal(await viewStatus(), 'idle');
    assert.equal(await app.execute(`return arguments[0].textContent;`, [await startButton()]), 'Start OCR');
    await app.waitFor(`return window.__notices.length > 0;`, { timeout: RECOGNITION_TIMEOUT });
    assert.deepEqual(await notices(), ['success OCR completed and saved!']);
    assert.equal(await app.execute(`return arguments[0].textContent;`, [await startButton()]), 'Start OCR');
    assertRecognised(readFileSync(out, 'utf8'), PAGES.flat());
  });

  it('releases the panel and writes nothing when the dialog is cancelled', async () => {
    await openTool();
    await app.execute(`window.__progress = [];`);
    await start(null);
    await app.waitFor(`return window.__progress.length > 0;`);
    assert.deepEqual(await app.execute(`return window.__progress;`), ['idle']);
    assert.equal(await app.execute(`return arguments[0].textContent;`, [await startButton()]), 'Start OCR');
    assert.equal(await viewStatus(), 'idle');
  });

  it('fails with the host error when the destination cannot be written', async () => {
    await openTool();
    await clickText('Raw Text File (.txt)', '[data-testid=ocr-options] button span');
    const out = join(folder, 'no-such-folder', 'scan.txt');
    await start([out]);
    await finished();
    assert.equal(await viewStatus(), 'error');
    assert.deepEqual(await notices(), ['error OCR process failed.']);
    const card = await textOf('[data-testid=ocr-card]');
    assert.match(card, /^Processing Failed.+Try Again$/);
    assert.match(await textOf('[data-testid=ocr-error]'), /no-such-folder\/scan\.txt.*No such file or directory/);
    assert.equal(existsSync(out), false);
    await app.screenshot(join(folder, 'error.png'));
    await clickText('Try Again', 'button');
    assert.equal(await viewStatus(), 'idle');
  });

  it('offers nothing to start on a document that cannot be opened', async () => {
    await app.click(await app.find('[data-tool="OCR"]'));
    await expectNothingToStartOn(app, 'broken.pdf');
    assert.equal(await app.execute(`return document.querySelector('[data-testid=ocr-document]');`), null);
  });
  const chooseLanguage = (code) =>
    app.execute(
      `const list = document.querySelector('[data-testid=ocr-options] select');
      list.value = arguments[0];
      list.dispatchEvent(new Event('change', { bubbles: true }));
      return list.value;`,
      [code],
    );

  const SCANS = [
    ['French', 'french.pdf', 'fra', FRENCH, 'Its language data is built in.'],
    ['Russian', 'russian.pdf', 'rus', RUSSIAN, 'Its language data comes from the system package tesseract-ocr-rus.'],
    // A fax picture, as many scanners write one too: its decoder is the library's WebAssembly.
    ['French fax', 'fax.pdf', 'fra', FRENCH, 'Its language data is built in.'],
  ];
  for (const [language, name, code, lines, hint] of SCANS) {
    it(`makes a searchable PDF of a scanned ${language} page whose words pdftotext reads in order`, async () => {
      await app.pickDocument(name);
      await openTool();
      assert.equal(await chooseLanguage(code), code);
      assert.equal(await textOf('[data-testid=ocr-language-hint]'), `Select the primary language of the text in your document. ${hint}`);
      const out = join(folder, name.replace('.pdf', '_ocr.pdf'));
      await start([out]);
      await finished();
      assert.equal(await viewStatus(), 'done', await textOf('[data-testid=ocr-card]'));
      assert.deepEqual(await notices(), ['success OCR completed and saved!']);

      execFileSync('qpdf', ['--check', out]);
      // The page holds only the picture, so everything poppler reads is the recognised layer.
      const expected = lettersOf(lines.join(' '));
      const found = lettersOf(execFileSync('pdftotext', [out, '-'], { encoding: 'utf8' }));
      const agreeing = inOrder(found, expected);
      assert.ok(agreeing >= expected.length - 1 && found.length <= expected.length + 2, `${agreeing} of ${expected.length} in order: ${found.join(' ')}`);
      const served = app.hostLog().filter((entry) => entry.route === `/tessdata/${code}.traineddata`);
      // Bundled data never touches the system's; the other comes through the host's read-only route, once a run.
      assert.deepEqual(served.map((entry) => entry.file?.endsWith(`/tessdata/${code}.traineddata`)), code === 'fra' ? [] : [true]);
      await clickText('Scan Another Document', 'button');
    });
  }

  it('reads a scan in two columns as the tesseract command line does: the same words in its order, each over the place it gives', async () => {
    await app.pickDocument('columns.pdf');
    await openTool();
    assert.equal(await chooseLanguage('rus'), 'rus');
    const out = join(folder, 'columns_ocr.pdf');
    await start([out]);
    await finished();
    assert.equal(await viewStatus(), 'done', await textOf('[data-testid=ocr-card]'));
    assert.deepEqual(await notices(), ['success OCR completed and saved!']);

    // The command line on the scanned picture, with the same language data; its boxes in points.
    const points = (pixels) => (Number(pixels) * 72) / SCAN_DPI;
    const tsv = execFileSync('tesseract', [join(folder, 'columns.png'), '-', '-l', 'rus', '--tessdata-dir', join(folder, 'tessdata'), '-c', 'tessedit_create_tsv=1'], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
      env: { ...process.env, OMP_THREAD_LIMIT: '1' },
    });
    const expected = tsv
      .split('\n')
      .slice(1)
      .map((row) => row.split('\t'))
      .filter((cells) => cells[0] === '5' && cells[11]?.trim())
      .map(([, , , , , , left, top, width, height, , text]) => ({ text: text.trim(), x0: points(left), x1: points(Number(left) + Number(width)), y0: points(top), y1: points(Number(top) + Number(height)) }));
    assert.deepEqual(expected.map(({ text }) => text), printedWords(COLUMNS.flat().join(' ')), 'the command line reads the columns one after the other');

    const found = [...execFileSync('pdftotext', ['-raw', '-bbox', out, '-'], { encoding: 'utf8' }).matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map(
      ([, x0, y0, x1, y1, text]) => ({ text, x0: Number(x0), y0: Number(y0), x1: Number(x1), y1: Number(y1) }),
    );
    assert.deepEqual(found.map(({ text }) => text), expected.map(({ text }) => text));
    found.forEach((word, i) => {
      const theirs = expected[i];
      const middle = (word.y0 + word.y1) / 2;
      assert.ok(Math.abs(word.x0 - theirs.x0) <= 0.5 && Math.abs(word.x1 - theirs.x1) <= 0.5, `${word.text}: ${JSON.stringify(word)} against ${JSON.stringify(theirs)}`);
      assert.ok(middle > theirs.y0 && middle < theirs.y1, `${word.text}: ${JSON.stringify(word)} against ${JSON.stringify(theirs)}`);
    });
    await clickText('Scan Another Document', 'button');
  });

  it('ends in a clear error naming the language and its package when its data is not installed', async () => {
    await app.pickDocument('french.pdf');
    await openTool();
    await chooseLanguage('afr');
    const out = join(folder, 'afr_ocr.pdf');
    await start([out]);
    await app.waitFor(`return document.querySelector('[data-testid=ocr-view]').dataset.status === 'error';`, { timeout: 30000 });
    assert.equal(
      await textOf('[data-testid=ocr-error]'),
      'The Afrikaans language data is not installed. Install the package tesseract-ocr-afr (sudo apt install tesseract-ocr-afr), then try again.',
    );
    assert.deepEqual(await notices(), ['error OCR process failed.']);
    assert.equal(await app.execute(`return arguments[0].textContent;`, [await startButton()]), 'Start OCR');
    assert.ok(app.hostLog().some((entry) => entry.route === '/tessdata/afr.traineddata' && entry.found === false));
    assert.equal(existsSync(out), false);
    await clickText('Try Again', 'button');
  });

  for (const code of Object.keys(LANGUAGE_NAMES)) {
    it(`ends in a clear error naming ${LANGUAGE_NAMES[code]} as damaged when its data is, without waiting for the engine's start limit`, async () => {
      await app.pickDocument('french.pdf');
      await openTool();
      await chooseLanguage(code);
      const out = join(folder, `${code}_ocr.pdf`);
      await start([out]);
      await finished();
      const name = LANGUAGE_NAMES[code];
      const damaged = `The ${name} language data is damaged and cannot be read. Install the package tesseract-ocr-${code} (sudo apt install tesseract-ocr-${code}) again, then try again.`;
      const shown = await textOf('[data-testid=ocr-error]');
      assert.ok(shown.startsWith(damaged), shown);
      assert.deepEqual(await notices(), ['error OCR process failed.']);
      assert.equal(existsSync(out), false);
      await clickText('Try Again', 'button');
    });
  }

  it('refuses an encrypted document that opens without a password with the password-protected notice, before asking for a destination', async () => {
    await app.pickDocument('owner-only.pdf');
    await openTool();
    await chooseLanguage('fra');
    const saves = savesSeen().length;
    await app.waitFor(`return document.querySelector('[data-sonner-toast]') === null;`, { timeout: 10000 });
    await clickText('Start OCR', '[data-testid=ocr-options] button');
    await app.waitFor(`return document.querySelector('[data-testid=ocr-view]').dataset.status === 'error';`);
    assert.equal(await textOf('[data-testid=ocr-error]'), 'The document is password-protected, so this tool cannot rewrite it.');
    assert.deepEqual(await notices(), ['error The document is password-protected, so this tool cannot rewrite it.']);
    assert.equal(savesSeen().length, saves);
    await clickText('Try Again', 'button');
  });

  it('cancels a run: nothing is written, the view is idle and the panel free again', async () => {
    await app.pickDocument('long.pdf');
    await openTool();
    await chooseLanguage('fra');
    await app.execute(`window.__progress = [];`);
    const out = join(folder, 'cancelled.pdf');
    await start([out]);
    await app.waitFor(`return document.querySelector('[data-testid=ocr-view]').dataset.status === 'processing';`, { timeout: 60000 });
    await app.screenshot(join(folder, 'cancel.png'));
    await app.click(await app.find('[data-testid=ocr-cancel]'));
    await app.waitFor(`return document.querySelector('[data-testid=ocr-view]').dataset.status === 'idle';`);
    assert.equal(await app.execute(`return arguments[0].textContent;`, [await startButton()]), 'Start OCR');
    assert.equal(await app.execute(`return document.querySelector('[data-testid=ocr-options] select').disabled;`), false);
    assert.deepEqual(await app.execute(`return window.__progress;`), ['processing', 'idle']);
    // Long enough for the remaining pages, had the run gone on.
    await app.evaluate(`await new Promise((r) => setTimeout(r, 3000));`);
    assert.equal(existsSync(out), false);
    assert.deepEqual(await notices(), []);
  });
});
