// "Batch Process" in the real program: the file list, each action over three
// files of which one is damaged (outputs judged by qpdf, poppler, mutool and
// ImageMagick, one log line per file), the run overlay, and the runs that end
// early: an empty list and a cancelled folder dialog.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { launchApp, scratchFolder } from './harness.mjs';

async function makeFixtures(folder) {
  const pdf = async (name, lines) => {
    const doc = await PDFDocument.create();
    const font = await doc.embedFont(StandardFonts.Helvetica);
    for (const line of lines) doc.addPage([595, 842]).drawText(line, { x: 50, y: 780, size: 14, font });
    const path = join(folder, name);
    writeFileSync(path, await doc.save());
    return path;
  };
  const report = await pdf('Report.PDF', ['Quarterly report', 'Second page']);
  const notes = await pdf('notes.pdf', ['Plain notes']);
  const broken = join(folder, 'broken.pdf');
  writeFileSync(broken, '%PDF-1.7\nthis is no document at all\n%%EOF\n');
  const logo = join(folder, 'logo.png');
  execFileSync('convert', ['-size', '100x60', 'xc:#2060c0', logo]);
  return { report, notes, broken, logo };
}

// The host's size text of a small file; the fixture's exact size varies with its dates.
const hostSize = (path) => {
  const bytes = statSync(path).size;
  return bytes < 1024 ? `${bytes} B` : `${(bytes / 1024).toFixed(1)} KB`;
};
const imageSize = (path) => execFileSync('identify', ['-format', '%m %w %h', path], { encoding: 'utf8' });
const trace = (path) => execFileSync('mutool', ['trace', path, '1'], { encoding: 'utf8' });

describe('Batch Process', () => {
  let app;
  let folder;
  let files;
  const textOf = (css) => app.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [css]);
  const clickText = async (text, css) => app.click(await app.findByText(text, css));
  const hostSeen = (dialog) => app.hostLog().filter((entry) => entry.dialog === dialog);
  const logsSince = () => app.execute(`return window.__logs.splice(0);`);
  const rows = () => app.execute(`return [...document.querySelectorAll('[data-testid=batch-files] li')].map((li) => li.textContent);`);
  const startButton = () => app.find('[data-testid=batch-options] > button');
  const buttonState = () =>
    app.execute(`const b = document.querySelector('[data-testid=batch-options] > button'); return [b.textContent, b.disabled];`);
  async function waitForHost(dialog, count, timeout = 60000) {
    for (const started = performance.now(); hostSeen(dialog).length < count; ) {
      assert.ok(performance.now() - started < timeout, `no ${dialog} dialog was shown`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  const chooseAction = async (action) => app.click(await app.find(`[data-action=${action}]`));

  /**
   * Starts the run with the folder dialog answered by `answer`; resolves with
   * the outputs once the closing message, `closing`, shows.
   */
  async function run(answer, closing = 'Batch process completed! 2 files succeeded, 1 failed.') {
    const messages = hostSeen('message').length;
    const opens = hostSeen('open').length;
    app.setDialogs({ pick: [answer] });
    await app.click(await startButton());
    await waitForHost('message', messages + 1);
    assert.equal(hostSeen('message').at(-1).message, closing);
    const dialog = hostSeen('open')[opens];
    assert.deepEqual([dialog.title, dialog.directory, dialog.multiple], ['Select Output Folder', true, false]);
    await app.waitFor(`return document.querySelector('[data-testid=batch-overlay]') === null;`);
    assert.match((await buttonState()).join(' '), /^Start Batch \w+ false$/);
    return typeof answer?.[0] === 'string' ? readdirSync(answer[0]).sort() : [];
  }
  const successLines = (action) => [
    `INFO Batch ${action} successful for Report.PDF`,
    `INFO Batch ${action} successful for notes.pdf`,
  ];
  async function expectLogs(action) {
    const logs = await logsSince();
    assert.deepEqual(logs.filter((line) => line.startsWith('INFO')), successLines(action));
    const errors = logs.filter((line) => line.startsWith('ERROR'));
    assert.equal(errors.length, 1);
    assert.match(errors[0], /^ERROR Batch process failed for broken\.pdf: \S/);
  }

  before(async () => {
    folder = scratchFolder('korvel-batch-');
    files = await makeFixtures(folder);
    app = await launchApp();
    await app.waitUntilShown();
    await app.execute(`window.__logs = []; window.addEventListener('app-log', (e) => __logs.push(e.detail.level + ' ' + e.detail.message));`);
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [[files.report]] });
    await clickText('Import File', 'button');
    await app.waitFor(`return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Done');`);
    await clickText('Done', 'button');
    await app.click(await app.find('[data-tool="Batch Process"]'));
    await app.waitFor(`return document.querySelector('[data-testid=batch-options]') !== null;`);
    await logsSince();
  });
  after(() => app?.quit());

  it('lists the active document and shows the panel for the first action', async () => {
    // Read once the page has settled: the first tool switch lays out the columns anew.
    await app.eventually(async () => assert.deepEqual(await rows(), [`Report.PDF${hostSize(files.report)}`]));
    assert.equal(await textOf('[data-testid=options-header]'), 'Batch Process Options');
    assert.equal(
      await textOf('[data-testid=batch-options]'),
      'Batch ActionsTarget OperationAdd WatermarkEncrypt with PasswordCompress PDFRender to Images (PNG)' +
        'Watermark SettingsTextImageWatermark TextText ColorStart Batch Watermark',
    );
    assert.equal(await app.execute(`return document.querySelector('[data-testid=batch-options] input[type=text]').value;`), 'CONFIDENTIAL');
    const look = () => app.execute(`const view = document.querySelector('[data-testid=batch-view]');
      const bar = view.firstElementChild, list = view.querySelector('[data-testid=batch-files]');
      return [bar.getBoundingClientRect().height, getComputedStyle(bar.nextElementSibling).backgroundColor, getComputedStyle(list).maxWidth,
        [...view.querySelectorAll('img')].map((img) => img.alt)];`);
    await app.eventually(async () => assert.deepEqual(await look(), [56, 'rgb(244, 244, 245)', '896px', ['PDF', 'PDF Icon']]));
    await app.screenshot(join(folder, 'list.png'));
  });

  it('asks for files first when the list is empty', async () => {
    await app.click(await app.find('[data-testid=batch-files] button[aria-label=Remove]'));
    assert.equal(await textOf('[data-testid=batch-empty]'), 'No Files AddedClick the Add PDFs button to start a batch process.');
    const messages = hostSeen('message').length;
    const opens = hostSeen('open').length;
    await app.click(await startButton());
    await waitForHost('message', messages + 1);
    assert.deepEqual(hostSeen('message').slice(messages).map((m) => m.message), ['Please add at least one PDF file.']);
    assert.equal(hostSeen('open').length, opens);
    await app.screenshot(join(folder, 'empty.png'));
  });

  it('adds picked PDFs in the dialog order, skipping listed paths', async () => {
    app.setDialogs({ pick: [[files.report, files.notes]] });
    await clickText('Add PDFs', 'button');
    await app.eventually(async () => assert.equal((await rows()).length, 2));
    app.setDialogs({ pick: [[files.notes, files.broken, files.report]] });
    await clickText('Add PDFs', 'button');
    await app.eventually(async () =>
      assert.deepEqual(await rows(), [`Report.PDF${hostSize(files.report)}`, `notes.pdf${hostSize(files.notes)}`, `broken.pdf${hostSize(files.broken)}`]),
    );
    const dialog = hostSeen('open').at(-1);
    assert.deepEqual([dialog.multiple, dialog.directory, dialog.filters], [true, false, [{ name: 'PDF', extensions: ['pdf'] }]]);
  });

  it('ends a run whose folder dialog is cancelled at once, writing and logging nothing', async () => {
    assert.deepEqual(await run(null, 'Batch process completed!'), []);
    assert.deepEqual(await logsSince(), []);
  });

  it('watermarks each sound file with the text and logs every file', async () => {
    const out = scratchFolder('korvel-batch-watermark-');
    assert.deepEqual(await run([out]), ['Report_watermarked.pdf', 'notes_watermarked.pdf']);
    await expectLogs('Watermark');
    for (const name of ['Report_watermarked.pdf', 'notes_watermarked.pdf']) execFileSync('qpdf', ['--check', join(out, name)]);
    assert.match(trace(join(out, 'Report_watermarked.pdf')), /font="Helvetica-Bold"[^]*<g unicode="C" glyph="C" x="148.75" y="421"/);
    assert.match(execFileSync('pdfinfo', [join(out, 'Report_watermarked.pdf')], { encoding: 'utf8' }), /^Pages:\s+2$/m);
  });

  it('watermarks with a text Helvetica cannot encode in the bundled fonts, embedded, and names a character none has', async () => {
    const textField = await app.find('[data-testid=batch-options] input[type=text]');
    await app.clear(textField);
    await app.type(textField, 'Черновик 草稿');
    const out = scratchFolder('korvel-batch-unicode-');
    assert.deepEqual(await run([out]), ['Report_watermarked.pdf', 'notes_watermarked.pdf']);
    await expectLogs('Watermark');
    const report = join(out, 'Report_watermarked.pdf');
    execFileSync('qpdf', ['--check', report]);
    // Poppler reads the slanted line glyph by glyph.
    const pages = execFileSync('pdftotext', ['-raw', report, '-'], { encoding: 'utf8' }).split('\f').slice(0, -1);
    assert.deepEqual(pages.map((page) => page.replace(/\s+/g, '').includes('Черновик草稿')), [true, true]);
    const embedded = execFileSync('pdffonts', [report], { encoding: 'utf8' }).split('\n').filter((line) => /CID TrueType/.test(line));
    assert.deepEqual(embedded.map((line) => [line.split(/\s+/)[0].replace(/-\d+$/, ''), line.split(/\s+/)[4]]), [['DejaVuSans', 'yes'], ['DroidSansFallback', 'yes']]);

    await app.clear(textField);
    // A rare dash that none of them has (WebDriver keeps private-use characters for its keys).
    await app.type(textField, 'Черновик ⸻');
    const refused = scratchFolder('korvel-batch-unicode-refused-');
    assert.deepEqual(await run([refused], 'Batch process completed! 0 files succeeded, 3 failed.'), []);
    const reason = 'the text has the character "⸻" (U+2E3B), which none of the program\'s fonts can draw';
    const logs = await logsSince();
    for (const name of ['Report.PDF', 'notes.pdf']) assert.ok(logs.includes(`ERROR Batch process failed for ${name}: ${reason}`), logs.join('\n'));
    const marks = await app.execute(`return [...document.querySelectorAll('[data-testid=batch-files] li [data-testid=batch-failure]')].map((mark) => mark.title);`);
    assert.deepEqual(marks.slice(0, 2), [reason, reason]);
    await app.clear(textField);
    await app.type(textField, 'CONFIDENTIAL');
  });

  /** Starts a run that must be refused with `message`, before any folder is asked for. */
  async function expectRefusal(message) {
    const [messages, opens] = [hostSeen('message').length, hostSeen('open').length];
    await app.click(await startButton());
    await waitForHost('message', messages + 1);
    assert.deepEqual(hostSeen('message').slice(messages).map((m) => m.message), [message]);
    assert.equal(hostSeen('open').length, opens);
    assert.match((await buttonState()).join(' '), /^Start Batch \w+ false$/);
  }

  it('watermarks with the picture chosen by Browse, and not before one is chosen', async () => {
    await clickText('Image', '[data-testid=batch-watermark-type] button');
    await expectRefusal('Please choose a picture in "Image File" for the image watermark; nothing was processed.');
    app.setDialogs({ pick: [[files.logo]] });
    await clickText('Browse', 'button');
    await app.eventually(async () =>
      assert.equal(await app.execute(`return document.querySelector('[data-testid=batch-image-name]').value;`), 'logo.png'),
    );
    const dialog = hostSeen('open').at(-1);
    assert.deepEqual([dialog.multiple, dialog.filters], [false, [{ name: 'Image', extensions: ['png', 'jpg', 'jpeg'] }]]);
    const out = scratchFolder('korvel-batch-picture-');
    assert.deepEqual(await run([out]), ['Report_watermarked.pdf', 'notes_watermarked.pdf']);
    await expectLogs('Watermark');
    assert.match(trace(join(out, 'notes_watermarked.pdf')), /<fill_image alpha="\.3"[^>]*width="100" height="60"/);
  });

  it('encrypts each sound file with the typed passwords', async () => {
    await chooseAction('Encrypt');
    assert.match(await textOf('[data-testid=batch-options]'), /Encryption SettingsUser PasswordOwner Password \(Optional\)These passwords will be applied to all selected PDF files\.Start Batch Encrypt$/);
    await app.type(await app.find('input[placeholder="Required to change permissions"]'), 'owner');
    await expectRefusal('Please enter a "User Password": the encrypted files are opened with it; nothing was processed.');
    await app.type(await app.find('input[placeholder="Required to open PDF"]'), 'user');
    const out = scratchFolder('korvel-batch-encrypt-');
    assert.deepEqual(await run([out]), ['Report_encrypted.pdf', 'notes_encrypted.pdf']);
    await expectLogs('Encrypt');
    const report = join(out, 'Report_encrypted.pdf');
    execFileSync('qpdf', ['--check', '--password=user', report]);
    assert.match(execFileSync('pdfinfo', ['-upw', 'user', report], { encoding: 'utf8' }), /^Encrypted:\s+yes \(.*AES-256/m);
    assert.notEqual(spawnSync('pdfinfo', [report]).status, 0);
    assert.match(execFileSync('pdftotext', ['-opw', 'owner', report, '-'], { encoding: 'utf8' }), /Quarterly report/);
  });

  it('compresses each sound file with the light compression', async () => {
    await chooseAction('Compress');
    await clickText('Light Compression', '[data-testid=batch-options] label *');
    assert.equal(await app.execute(`return document.querySelector('input[name=compressQualityBatch]:checked').value;`), 'High');
    const out = scratchFolder('korvel-batch-compress-');
    assert.deepEqual(await run([out]), ['Report_compressed.pdf', 'notes_compressed.pdf']);
    await expectLogs('Compress');
    execFileSync('qpdf', ['--check', join(out, 'Report_compressed.pdf')]);
    assert.match(execFileSync('pdftotext', [join(out, 'notes_compressed.pdf'), '-'], { encoding: 'utf8' }), /Plain notes/);
  });

  it('renders every page at 72 DPI as PNG pictures', async () => {
    await chooseAction('Render');
    await clickText('72 (Web)', 'button');
    const out = scratchFolder('korvel-batch-render-');
    assert.deepEqual(await run([out]), ['Report_page1.png', 'Report_page2.png', 'notes_page1.png']);
    await expectLogs('Render');
    assert.equal(imageSize(join(out, 'Report_page1.png')), 'PNG 595 842');
    // Drawn in a worker, text of a font the file does not embed included: as poppler draws the page.
    execFileSync('pdftoppm', ['-r', '72', '-png', '-singlefile', files.report, join(out, 'poppler')]);
    execFileSync('convert', ['-size', '595x842', 'xc:white', join(out, 'blank.png')]);
    // How alike the band holding the line is in both (PSNR, dB): ImageMagick prints it on standard error.
    const band = (path) => `${path}[300x60+0+30]`;
    const likeness = (path) => Number(spawnSync('compare', ['-metric', 'PSNR', band(path), band(join(out, 'poppler.png')), 'null:'], { encoding: 'utf8' }).stderr);
    assert.ok(likeness(join(out, 'Report_page1.png')) > 25, 'the line is drawn as poppler draws it');
    assert.ok(likeness(join(out, 'blank.png')) < 22, 'a page without the line is told apart');
  });

  it('shows the overlay while a 300 DPI run goes, with the panel and the list locked', async () => {
    await clickText('300 (Print)', 'button');
    // Enough pages at 300 DPI that the run is seen under way.
    const many = join(folder, 'many.pdf');
    const doc = await PDFDocument.create();
    for (let i = 0; i < 12; i++) doc.addPage([595, 842]);
    writeFileSync(many, await doc.save());
    app.setDialogs({ pick: [[many]] });
    await clickText('Add PDFs', 'button');
    await app.eventually(async () => assert.equal((await rows()).length, 4));
    const out = scratchFolder('korvel-batch-overlay-');
    const messages = hostSeen('message').length;
    app.setDialogs({ pick: [[out]] });
    await app.click(await startButton());
    await app.waitFor(`return /^Rendering many\\.pdf \\(Page [2-9]\\/12\\)\\.\\.\\.$/.test(document.querySelector('[data-testid=batch-message]')?.textContent ?? '');`, {
      timeout: 60000,
    });
    assert.equal(await textOf('[data-testid=batch-count]'), '2 of 4 files done');
    assert.deepEqual(await buttonState(), ['Processing...', true]);
    const locked = await app.execute(`return [[...document.querySelectorAll('button')].find((b) => b.textContent === 'Add PDFs').disabled,
      document.querySelectorAll('[data-testid=batch-files] button[aria-label=Remove]').length,
      document.querySelector('[data-testid=batch-files] li[data-current=true]').textContent,
      document.querySelector('[data-testid=batch-bar]').style.width];`);
    assert.deepEqual(locked, [true, 0, `many.pdf${hostSize(many)}`, '50%']);
    await app.screenshot(join(folder, 'overlay.png'));
    await waitForHost('message', messages + 1, 120000);
    assert.equal(hostSeen('message').at(-1).message, 'Batch process completed! 3 files succeeded, 1 failed.');
    assert.equal(readdirSync(out).filter((name) => name.startsWith('many_page')).length, 12);
    assert.equal(imageSize(join(out, 'many_page12.png')), 'PNG 2479 3508');
    assert.deepEqual(await buttonState(), ['Start Batch Render', false]);
    const logs = await logsSince();
    assert.deepEqual(logs.filter((line) => line.startsWith('INFO')), [...successLines('Render'), 'INFO Batch Render successful for many.pdf']);
  });

  it('starts a new list holding the active document after a switch to another tool and back', async () => {
    await app.click(await app.find('[data-tool="Compress"]'));
    await app.click(await app.find('[data-tool="Batch Process"]'));
    await app.eventually(async () => assert.deepEqual(await rows(), [`Report.PDF${hostSize(files.report)}`]));
    assert.equal(await textOf('[data-testid=batch-options] > button'), 'Start Batch Watermark');
  });

  it('names same-named files apart, keeps a file already in the folder and marks the failed file with its reason', async () => {
    const other = scratchFolder('korvel-batch-other-');
    const second = join(other, 'Report.PDF');
    const doc = await PDFDocument.create();
    doc.addPage([300, 200]).drawText('Other report', { x: 20, y: 100, size: 14, font: await doc.embedFont(StandardFonts.Helvetica) });
    writeFileSync(second, await doc.save());
    await chooseAction('Watermark');
    await clickText('Text', '[data-testid=batch-watermark-type] button');
    app.setDialogs({ pick: [[second, files.broken]] });
    await clickText('Add PDFs', 'button');
    await app.eventually(async () => assert.equal((await rows()).length, 3));
    const out = scratchFolder('korvel-batch-names-');
    writeFileSync(join(out, 'Report_watermarked.pdf'), 'kept as it was');
    assert.deepEqual(await run([out]), ['Report (2)_watermarked.pdf', 'Report (3)_watermarked.pdf', 'Report_watermarked.pdf']);
    assert.equal(readFileSync(join(out, 'Report_watermarked.pdf'), 'utf8'), 'kept as it was');
    const text = (name) => execFileSync('pdftotext', [join(out, name), '-'], { encoding: 'utf8' });
    assert.match(text('Report (2)_watermarked.pdf'), /Quarterly report/);
    assert.match(text('Report (3)_watermarked.pdf'), /Other report/);
    const marks = await app.execute(`return [...document.querySelectorAll('[data-testid=batch-files] li')].map((li) =>
      [li.dataset.failed, li.querySelector('[data-testid=batch-failure]')?.textContent ?? null]);`);
    assert.deepEqual(marks.slice(0, 2), [['false', null], ['false', null]]);
    assert.equal(marks[2][0], 'true');
    assert.match(marks[2][1], /^Failed: \S/);
    const logs = await logsSince();
    assert.ok(logs.includes('INFO Report.PDF: written as Report (2)_watermarked.pdf, since Report_watermarked.pdf is taken'), logs.join('\n'));
    await app.screenshot(join(folder, 'marks.png'));
  });
});
