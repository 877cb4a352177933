// The Organize tools "Split", "Extract Pages" and "Arrange Pages" in the real
// program: files land where the scripted dialogs say and independent readers
// see the pages asked for; a source gone from the disk or a file that is not a
// PDF gives the tool's failure message.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, renameSync, unlinkSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { basename, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { launchApp, scratchFolder } from './harness.mjs';

async function makePdf(path, pages) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= pages; n++) doc.addPage([300, 400]).drawText(`${basename(path)} page ${n}`, { x: 30, y: 200, size: 14, font });
  writeFileSync(path, await doc.save());
  return path;
}

const texts = (file) =>
  execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' })
    .split('\f')
    .slice(0, -1)
    .map((t) => t.trim());
const rotations = (file) =>
  [...execFileSync('pdfinfo', ['-f', '1', '-l', '999', file], { encoding: 'utf8' }).matchAll(/rot:\s+(\d+)/g)].map((m) => Number(m[1]));
const check = (file) => execFileSync('qpdf', ['--check', file], { encoding: 'utf8' });
// KORVEL_SHOTS names a folder for screenshots of each tool, to look at by eye.
const shots = process.env.KORVEL_SHOTS;

describe('Organize tools', () => {
  let app;
  let folder;
  let files;
  const clickText = async (text, css) => app.click(await app.findByText(text, css));
  const textOf = (css) => app.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [css]);
  const dialogs = (kind) => app.hostLog().filter((entry) => entry.dialog === kind);
  const logged = () => app.execute(`return window.__log.splice(0);`);
  async function waitUntil(test, failure, seconds = 10) {
    for (let i = 0; !test(); i++) {
      assert.ok(i < seconds * 20, failure);
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  /** Waits for the next `count` message boxes and returns their texts. */
  async function nextMessages(seenBefore, count = 1, seconds = 10) {
    await waitUntil(() => dialogs('message').length >= seenBefore + count, 'the message box was never shown', seconds);
    return dialogs('message').slice(seenBefore).map((m) => m.message);
  }
  async function openTool(tool, view) {
    await app.click(await app.find('[data-tool="Merge"]'));
    await app.click(await app.find(`[data-tool="${tool}"]`));
    await app.waitFor(`return document.querySelector(arguments[0]) !== null;`, { args: [`[data-testid=${view}]`] });
  }
  const pagesRendered = (count) =>
    app.waitFor(`return document.querySelectorAll('[data-page-number][data-rendered=true]').length === arguments[0];`, { args: [count] });
  async function screenshot(name) {
    if (!shots) return;
    // The window's picture lags a few frames behind the page.
    await app.evaluate(`await new Promise((r) => setTimeout(r, 500));`);
    await app.screenshot(join(shots, name));
  }
  const clickPage = async (n) => app.click(await app.find(`[data-page-number="${n}"]`));

  before(async () => {
    folder = scratchFolder('korvel-organize-');
    files = {
      report: await makePdf(join(folder, 'report.pdf'), 5),
      editable: await makePdf(join(folder, 'Editable.PDF'), 3),
      gone: await makePdf(join(folder, 'gone.pdf'), 2),
    };
    writeFileSync(join(folder, 'notes.pdf'), 'not a PDF at all');
    app = await launchApp();
    await app.waitUntilShown();
    await app.execute(`window.__log = []; window.addEventListener('app-log', (e) => __log.push(e.detail.level + ' ' + e.detail.message));`);
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [[files.report, files.editable, files.gone]] });
    await clickText('Import File', 'button');
    await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === 3;`);
    await clickText('Done', 'button');
  });
  after(() => app?.quit());

  it('Split: writes the pages picked in the grid, then every N pages, into the picked folder', async () => {
    await openTool('Split', 'split-view');
    await pagesRendered(5);
    assert.equal(await textOf('[data-testid=split-view] h2'), 'Split Document');
    assert.equal(await textOf('[data-testid=page-counts]'), 'Total Pages: 5Selected Pages: 0');
    await clickPage(2);
    await clickPage(4);
    assert.equal(await textOf('[data-testid=page-counts]'), 'Total Pages: 5Selected Pages: 2');
    await screenshot('split.png');

    const out = scratchFolder('korvel-split-out-');
    app.setDialogs({ pick: [[out]] });
    let shown = dialogs('message').length;
    await clickText('Start Split', 'button');
    assert.deepEqual(await nextMessages(shown), [`Successfully split into 1 file(s) in ${out}`]);
    const [picker] = dialogs('open').slice(-1);
    assert.deepEqual([picker.directory, picker.multiple, picker.title], [true, false, 'Select output folder for split files']);
    assert.deepEqual(readdirSync(out), ['report_part_1.pdf']);
    check(join(out, 'report_part_1.pdf'));
    assert.deepEqual(texts(join(out, 'report_part_1.pdf')), ['report.pdf page 2', 'report.pdf page 4']);

    await clickText('Split every', 'label');
    const pattern = await app.find('[data-testid=split-options] input[type=text]:not([placeholder])');
    await app.clear(pattern);
    await app.type(pattern, '[basename]_[range]');
    await logged();
    app.setDialogs({ pick: [[out]] });
    shown = dialogs('message').length;
    await clickText('Start Split', 'button');
    assert.deepEqual(await nextMessages(shown), [`Successfully split into 3 file(s) in ${out}`]);
    assert.deepEqual(readdirSync(out).sort(), ['report_1-2.pdf', 'report_3-4.pdf', 'report_5.pdf', 'report_part_1.pdf']);
    assert.deepEqual(texts(join(out, 'report_3-4.pdf')), ['report.pdf page 3', 'report.pdf page 4']);
    assert.match(execFileSync('pdfinfo', [join(out, 'report_5.pdf')], { encoding: 'utf8' }), /Producer:\s+Brannock\n/);
    assert.deepEqual(await logged(), [
      'INFO Starting split operation on report.pdf into 3 chunks',
      `INFO Saved split file to: ${out}/report_1-2.pdf`,
      `INFO Saved split file to: ${out}/report_3-4.pdf`,
      `INFO Saved split file to: ${out}/report_5.pdf`,
      'INFO Successfully split document into 3 files.',
    ]);
  });

  it('Split: a source gone from the disk fails the run with the console hint', async () => {
    await openTool('Split', 'split-view');
    await app.pickDocument('gone.pdf');
    await pagesRendered(2);
    unlinkSync(files.gone);
    const out = scratchFolder('korvel-split-fail-');
    app.setDialogs({ pick: [[out]] });
    await clickText('Extract all pages as single files', 'label');
    await logged();
    const shown = dialogs('message').length;
    await clickText('Start Split', 'button');
    assert.deepEqual(await nextMessages(shown), ['Failed to split document. See console for details.']);
    const [line] = await logged();
    assert.match(line, /^ERROR Split operation failed: ./);
    assert.deepEqual(readdirSync(out), []);
    await app.pickDocument('report.pdf');
  });

  it('Extract Pages: copies the picked pages into the file named in the save dialog', async () => {
    await openTool('Extract Pages', 'extract-view');
    await pagesRendered(5);
    for (const n of [5, 1, 3]) await clickPage(n);
    assert.equal(await textOf('[data-testid=page-counts]'), 'Total Pages: 5Selected to Extract: 3');
    await screenshot('extract.png');
    const out = join(scratchFolder('korvel-extract-out-'), 'picked');
    app.setDialogs({ pick: [[out]] });
    const shown = dialogs('message').length;
    await clickText('Extract Pages', '[data-testid=extract-options] button');
    assert.deepEqual(await nextMessages(shown), [`Successfully extracted selected pages into ${out}`]);
    const [save] = dialogs('save').slice(-1);
    assert.deepEqual([save.title, save.defaultPath, save.filters], ['Save Extracted PDF', 'report_extracted.pdf', [{ name: 'PDF', extensions: ['pdf'] }]]);
    check(out);
    assert.deepEqual(texts(out), ['report.pdf page 1', 'report.pdf page 3', 'report.pdf page 5']);
  });

  it('Extract Pages: separate files, then the source rewritten without them after a yes', async () => {
    await openTool('Extract Pages', 'extract-view');
    await app.pickDocument('Editable.PDF');
    await pagesRendered(3);
    await clickPage(2);
    await clickText('Extract as separate PDFs', 'label span');
    await clickText('Delete pages after extracting (Modify Original)', 'label');
    const out = scratchFolder('korvel-extract-sep-');
    app.setDialogs({ pick: [[out]], ask: [true] });
    const shown = dialogs('message').length;
    await clickText('Extract Pages', '[data-testid=extract-options] button');
    assert.deepEqual(await nextMessages(shown, 2), [
      `Successfully extracted 1 pages into ${out}`,
      'Original document has been updated. Please reopen it to see changes.',
    ]);
    assert.equal(
      dialogs('confirm').at(-1).message,
      'You have chosen to delete the extracted pages from the original document. The original file will be rewritten without them (its bookmarks, properties and page labels are kept for the remaining pages). Do you want to overwrite the original document now?',
    );
    assert.deepEqual(texts(join(out, 'Editable_page_2.pdf')), ['Editable.PDF page 2']);
    check(files.editable);
    assert.deepEqual(texts(files.editable), ['Editable.PDF page 1', 'Editable.PDF page 3']);
    await app.pickDocument('report.pdf');
  });

  it('Arrange Pages: turned, inserted, moved and deleted cards make the saved file', async () => {
    await openTool('Arrange Pages', 'arrange-view');
    await pagesRendered(5);
    const cardCount = () => app.execute(`return document.querySelectorAll('[data-testid=arrange-card]').length;`);
    const captions = () => app.execute(`return [...document.querySelectorAll('[data-testid=arrange-card]')].map((c) => c.textContent);`);
    await app.eventually(async () => assert.deepEqual(await captions(), ['Page 1', 'Page 2', 'Page 3', 'Page 4', 'Page 5']));

    await clickPage(2);
    await clickText('Rotate', '[data-testid=arrange-view] button');
    await clickPage(2);
    assert.equal(await app.execute(`return document.querySelector('[data-testid=arrange-view] h2').parentElement.nextElementSibling.children.length;`), 0);
    await clickText('Insert Blank Page', 'button');
    await app.waitFor(`return document.querySelectorAll('[data-testid=arrange-card]').length === 6;`);
    // Drag the blank card (last) onto the second card: it lands before it.
    await app.execute(
      `const cards = [...document.querySelectorAll('[data-testid=arrange-card]')];
       const data = new DataTransfer();
       const fire = (type, el) => el.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
       fire('dragstart', cards[5]);
       fire('dragover', cards[1]);
       fire('drop', cards[1]);
       fire('dragend', cards[5]);`,
    );
    await app.waitFor(`return document.querySelectorAll('[data-testid=arrange-card]')[1].textContent.includes('Blank');`);
    await app.eventually(async () =>
      assert.deepEqual(await captions(), ['Page 1', 'Blank PageBlank', 'Page 2', 'Page 3', 'Page 4', 'Page 5']),
    );
    await clickPage(1);
    await clickPage(3);
    await clickText('Delete', '[data-testid=arrange-view] button');
    await app.eventually(async () => assert.equal(await cardCount(), 4));
    await screenshot('arrange.png');

    const chosen = join(scratchFolder('korvel-arrange-out-'), 'arranged');
    app.setDialogs({ pick: [[chosen]] });
    const shown = dialogs('message').length;
    await clickText('Apply Changes', 'button');
    assert.deepEqual(await nextMessages(shown), [`Successfully saved to ${chosen}.pdf`]);
    const [save] = dialogs('save').slice(-1);
    assert.deepEqual([save.title, save.filters], ['Save Arranged PDF', [{ name: 'PDF', extensions: ['pdf'] }]]);
    check(`${chosen}.pdf`);
    assert.deepEqual(texts(`${chosen}.pdf`), ['', 'report.pdf page 2', 'report.pdf page 4', 'report.pdf page 5']);
    assert.deepEqual(rotations(`${chosen}.pdf`), [0, 90, 0, 0]);
  });

  it('refuses, before writing anything, outputs that land on the source or on each other', async () => {
    const before = readFileSync(files.report);
    const sourceFolder = readdirSync(folder).sort();
    const refusal = async (start) => {
      const shown = dialogs('message').length;
      await start();
      return (await nextMessages(shown))[0];
    };
    const replaces = (path) => `The output file ${path} is a source document and would be overwritten. Choose another name or folder; nothing was written.`;

    // Split into the source's own folder under the pattern [basename]: the first chunk would be report.pdf.
    await openTool('Split', 'split-view');
    await pagesRendered(5);
    await clickText('Split every', 'label');
    const pattern = await app.find('[data-testid=split-options] input[type=text]:not([placeholder])');
    await app.clear(pattern);
    await app.type(pattern, '[basename]');
    app.setDialogs({ pick: [[folder]] });
    assert.equal(await refusal(() => clickText('Start Split', 'button')), replaces(join(folder, 'report.pdf')));

    // One name for every chunk, into another folder.
    const out = scratchFolder('korvel-split-same-');
    await app.clear(pattern);
    await app.type(pattern, 'chunk');
    app.setDialogs({ pick: [[out]] });
    assert.equal(
      await refusal(() => clickText('Start Split', 'button')),
      `Two output files would be written to ${join(out, 'chunk.pdf')}. Choose a name pattern that gives each file its own name; nothing was written.`,
    );
    assert.deepEqual(readdirSync(out), []);

    // Extract into the source itself, with the source to be rewritten afterwards: no question is asked.
    await openTool('Extract Pages', 'extract-view');
    await pagesRendered(5);
    await clickPage(2);
    await clickText('Delete pages after extracting (Modify Original)', 'label');
    const questions = dialogs('confirm').length;
    app.setDialogs({ pick: [[`${folder}/./report.pdf`]], ask: [true] });
    assert.equal(await refusal(() => clickText('Extract Pages', '[data-testid=extract-options] button')), replaces(`${folder}/./report.pdf`));
    assert.equal(dialogs('confirm').length, questions);

    // Arrange saved as the source, named without its extension.
    await openTool('Arrange Pages', 'arrange-view');
    await pagesRendered(5);
    app.setDialogs({ pick: [[join(folder, 'report')]] });
    assert.equal(await refusal(() => clickText('Apply Changes', 'button')), replaces(join(folder, 'report.pdf')));

    assert.deepEqual(readFileSync(files.report), before);
    assert.deepEqual(readdirSync(folder).sort(), sourceFolder);
  });

  it('refuses a second split while one runs, also from the tool opened again, with a notice', async () => {
    // Long enough that the first split is still going when the second is asked for, on however
    // fast a machine: 150 pages were all written before the tool came back on two cores.
    const PAGES = 1500;
    const long = await makePdf(join(scratchFolder('korvel-split-long-'), 'long.pdf'), PAGES);
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [[long]] });
    await clickText('Import File', 'button');
    await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === 4;`);
    await clickText('Done', 'button');
    await openTool('Split', 'split-view');
    await app.pickDocument('long.pdf');
    await app.waitFor(`return document.querySelector('[data-testid=page-counts]')?.textContent.startsWith('Total Pages: ' + arguments[0]);`, { args: [PAGES] });
    await app.recordNotices();
    await clickText('Extract all pages as single files', 'label');
    const out = scratchFolder('korvel-split-once-');
    app.setDialogs({ pick: [[out]] });
    const folderDialogs = dialogs('open').length;
    const shown = dialogs('message').length;
    await clickText('Start Split', 'button');
    await waitUntil(() => readdirSync(out).length > 0, 'the split never began writing');
    // Away and back: the view is new, the run is not over.
    await openTool('Split', 'split-view');
    await app.waitFor(`return document.querySelector('[data-testid=page-counts]')?.textContent.startsWith('Total Pages: ' + arguments[0]);`, { args: [PAGES] });
    await clickText('Extract all pages as single files', 'label');
    await clickText('Start Split', 'button');
    await app.eventually(async () =>
      assert.deepEqual(await app.execute(`return window.__notices;`), ['error A split is already running; the new request was refused.']),
    );
    assert.deepEqual(await nextMessages(shown, 1, 240), [`Successfully split into ${PAGES} file(s) in ${out}`]);
    assert.equal(dialogs('open').length, folderDialogs + 1);
    assert.equal(readdirSync(out).length, PAGES);
    await app.pickDocument('report.pdf');
  });

  it('Arrange Pages: a file that is not a PDF adds no card', async () => {
    await openTool('Arrange Pages', 'arrange-view');
    await pagesRendered(5);
    app.setDialogs({ pick: [[join(folder, 'notes.pdf')]] });
    const shown = dialogs('message').length;
    await clickText('Insert from PDF...', 'button');
    assert.deepEqual(await nextMessages(shown), ['Failed to load PDF']);
    assert.equal(await app.execute(`return document.querySelectorAll('[data-testid=arrange-card]').length;`), 5);
    assert.ok(existsSync(files.report));
  });

  /** Imports the files and leaves the import table. */
  async function importFiles(paths) {
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [paths] });
    await clickText('Import File', 'button');
    await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length >= arguments[0];`, { args: [paths.length] });
    await clickText('Done', 'button');
  }
  /** Another program saves `path` anew: its own copy written beside it and renamed over it. */
  async function saveAsAnotherProgram(path, pages) {
    const copy = join(dirname(path), `.${basename(path)}.saving`);
    await makePdf(copy, pages);
    renameSync(copy, path);
    return readFileSync(path);
  }
  const changedSinceShown = (name) =>
    `${name} has changed on disk since its pages were shown here. Open it again to see its pages as they are now; nothing was written.`;

  it('Split: files land inside a picked folder whose name holds a backslash', async () => {
    await openTool('Split', 'split-view');
    await pagesRendered(5);
    await clickText('Split every', 'label');
    const parent = scratchFolder('korvel-split-odd-');
    const out = join(parent, 'we\\ird');
    mkdirSync(out);
    app.setDialogs({ pick: [[out]] });
    const shown = dialogs('message').length;
    await clickText('Start Split', 'button');
    assert.deepEqual(await nextMessages(shown), [`Successfully split into 3 file(s) in ${out}`]);
    assert.deepEqual(readdirSync(out).sort(), ['report_part_1.pdf', 'report_part_2.pdf', 'report_part_3.pdf']);
    assert.deepEqual(readdirSync(parent), ['we\\ird']);
    assert.deepEqual(texts(join(out, 'report_part_3.pdf')), ['report.pdf page 5']);
  });

  it('Split and Extract Pages refuse a source replaced on disk since its pages were shown', async () => {
    const swap = await makePdf(join(scratchFolder('korvel-swap-'), 'swap.pdf'), 3);
    await importFiles([swap]);
    await openTool('Split', 'split-view');
    await app.pickDocument('swap.pdf');
    await app.waitFor(`return document.querySelector('[data-testid=page-counts]')?.textContent.startsWith('Total Pages: 3');`);
    const other = await saveAsAnotherProgram(swap, 7);
    await clickText('Extract all pages as single files', 'label');
    const out = scratchFolder('korvel-swap-out-');
    app.setDialogs({ pick: [[out]] });
    let shown = dialogs('message').length;
    await clickText('Start Split', 'button');
    assert.deepEqual(await nextMessages(shown), [changedSinceShown('swap.pdf')]);
    assert.deepEqual(readdirSync(out), []);

    // Opened again, the grid shows the 7 pages; then the file is replaced once more.
    await openTool('Extract Pages', 'extract-view');
    await app.waitFor(`return document.querySelector('[data-testid=page-counts]')?.textContent.startsWith('Total Pages: 7');`);
    await clickPage(1);
    await clickText('Extract as separate PDFs', 'label span');
    await clickText('Delete pages after extracting (Modify Original)', 'label');
    const third = await saveAsAnotherProgram(swap, 2);
    assert.notDeepEqual(third, other);
    app.setDialogs({ pick: [[out]], ask: [true] });
    shown = dialogs('message').length;
    await clickText('Extract Pages', '[data-testid=extract-options] button');
    assert.deepEqual(await nextMessages(shown), [changedSinceShown('swap.pdf')]);
    assert.deepEqual(readdirSync(out), []);
    assert.deepEqual(readFileSync(swap), third);
    await app.pickDocument('report.pdf');
  });

  it('Extract Pages: does not rewrite a source that another program saved during the run', async () => {
    const busy = await makePdf(join(scratchFolder('korvel-resave-'), 'busy.pdf'), 8);
    await importFiles([busy]);
    await openTool('Extract Pages', 'extract-view');
    await app.pickDocument('busy.pdf');
    await pagesRendered(8);
    for (const n of [1, 2, 3]) await clickPage(n);
    await clickText('Extract as separate PDFs', 'label span');
    await clickText('Delete pages after extracting (Modify Original)', 'label');
    // The question waits for the test: the other program saves while the run is under way.
    await app.execute(`window.__confirm = window.confirm; window.confirm = () => new Promise((answer) => (window.__answer = answer));`);
    const out = scratchFolder('korvel-resave-out-');
    app.setDialogs({ pick: [[out]] });
    const shown = dialogs('message').length;
    try {
      await clickText('Extract Pages', '[data-testid=extract-options] button');
      await app.waitFor(`return typeof window.__answer === 'function';`, { timeout: 60000 });
      const saved = await saveAsAnotherProgram(busy, 7);
      await app.execute(`window.__answer(true);`);
      assert.deepEqual(await nextMessages(shown, 2), [
        `Successfully extracted 3 pages into ${out}`,
        `${busy} was changed on disk by another program during this run, so it was not overwritten. Open it again to see it as it is now.`,
      ]);
      assert.deepEqual(readFileSync(busy), saved);
      assert.deepEqual(readdirSync(out).sort(), ['busy_page_1.pdf', 'busy_page_2.pdf', 'busy_page_3.pdf']);
    } finally {
      await app.execute(`window.confirm = window.__confirm; delete window.__answer;`);
    }
    await app.pickDocument('report.pdf');
  });

  it('after a failed load, Arrange, Split and Extract Pages refuse to act on the earlier document and say why', async () => {
    const broken = await makePdf(join(scratchFolder('korvel-broken-'), 'broken.pdf'), 2);
    await importFiles([broken]);
    // Shown whole first: the import's own check then shares this sound open. Cut short before the
    // check had read it (on a busy machine), the file would count as never opened.
    await openTool('Split', 'split-view');
    await app.pickDocument('broken.pdf');
    await pagesRendered(2);
    writeFileSync(broken, '%PDF-1.7\nthis file was cut short');
    const cases = [
      ['Arrange Pages', 'arrange-view', 'Failed to load document.', () => clickText('Apply Changes', 'button')],
      ['Split', 'split-view', 'Failed to load document for splitting.', () => clickText('Start Split', 'button')],
      ['Extract Pages', 'extract-view', 'Failed to load document for extracting.', () => clickText('Extract Pages', '[data-testid=extract-options] button')],
    ];
    for (const [tool, view, loadError, start] of cases) {
      await openTool(tool, view);
      await app.pickDocument('report.pdf');
      await pagesRendered(5);
      if (tool !== 'Arrange Pages') await clickPage(2);
      await app.pickDocument('broken.pdf');
      await app.waitFor(`return document.querySelector('[data-testid=load-error]')?.textContent === arguments[0];`, { args: [loadError] });
      const saves = dialogs('save').length + dialogs('open').length;
      const shown = dialogs('message').length;
      await start();
      assert.deepEqual(await nextMessages(shown), [`${loadError} Nothing was started: choose a document that can be opened.`], tool);
      assert.equal(dialogs('save').length + dialogs('open').length, saves, `${tool} asked where to write`);
    }
    await app.pickDocument('report.pdf');
  });
});
