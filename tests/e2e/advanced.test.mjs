// "Search", "Rendering" and the export dialog in the real program: what they
// write lands where the scripted dialogs or the typed destination say, and is
// judged by qpdf and ImageMagick; damaged files and unwritable folders fail
// with the tool's own message.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { launchApp, scratchFolder, until } from './harness.mjs';
import { expectNothingToStartOn } from './unopened.mjs';

const MANUAL_PAGES = 24;
const PAGES = ['Opening summary of the year', 'Quarterly total rose; the total (1) held', 'Closing notes and totals'];

async function makeFixtures(folder) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (const line of PAGES) doc.addPage([612, 792]).drawText(line, { x: 50, y: 700, size: 16, font });
  const report = join(folder, 'Report.PDF');
  writeFileSync(report, await doc.save());
  const broken = join(folder, 'broken.pdf');
  writeFileSync(broken, '%PDF-1.7\nthis is no document at all\n%%EOF\n');
  // At scale 4 this page is 20000 pixels square, more than any canvas WebKit draws.
  const large = await PDFDocument.create();
  large.addPage([5000, 5000]).drawText('A poster', { x: 100, y: 4800, size: 160, font: await large.embedFont(StandardFonts.Helvetica) });
  const poster = join(folder, 'poster.pdf');
  writeFileSync(poster, await large.save());
  // Pages of dense text, as a manual's, every one of them to be drawn whole.
  const long = await PDFDocument.create();
  const body = await long.embedFont(StandardFonts.TimesRoman);
  for (let n = 1; n <= MANUAL_PAGES; n++) {
    const page = long.addPage([612, 792]);
    for (let line = 0; line < 45; line++) page.drawText(`Page ${n}, line ${line + 1}: the quick brown fox jumps over the lazy dog.`, { x: 50, y: 740 - line * 15, size: 11, font: body });
  }
  const manual = join(folder, 'manual.pdf');
  writeFileSync(manual, await long.save());
  return { report, broken, poster, manual };
}

/** ImageMagick's format, width and height of an image file. */
const imageOf = (path) => execFileSync('identify', ['-format', '%m %w %h', path], { encoding: 'utf8' });

/** The share of an image's pixels that are ink (darker than mid-grey). */
const inkOf = (path) => Number(execFileSync('convert', [path, '-colorspace', 'gray', '-threshold', '50%', '-format', '%[fx:1-mean]', 'info:'], { encoding: 'utf8' }));

describe('advanced tools', () => {
  let app;
  let folder;
  let files;
  const textOf = (css) => app.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [css]);
  const clickText = async (text, css) => app.click(await app.findByText(text, css));
  const logsSince = () => app.execute(`return window.__logs.splice(0);`);
  const hostSeen = (dialog) => app.hostLog().filter((entry) => entry.dialog === dialog);
  const setSelect = (css, value) =>
    app.execute(
      `const el = document.querySelector(arguments[0]);
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(el, arguments[1]);
       el.dispatchEvent(new Event('change', { bubbles: true }));`,
      [css, value],
    );
  const waitForHost = (dialog, count) => until(() => hostSeen(dialog).length >= count, { message: `no ${dialog} dialog was shown` });
  // The message of the run that writes into `out`: a run of an earlier test that ended late says its own folder.
  const doneMessage = async (out, timeout) =>
    (await app.waitForHost((e) => e.dialog === 'message' && e.message.includes(out), { timeout })).message;
  const importAndPick = (path) => app.importAndPick(path);
  // Select all and delete, as a user would: the field hears each key.
  const emptyField = async (css) => app.type(await app.find(css), '\uE009a\uE000\uE003');
  async function openExport() {
    await clickText('Export', 'header button');
    await app.waitFor(`return document.querySelector('[data-testid=export-destination]') !== null;`);
  }
  const exportStatus = () =>
    app.waitFor(`const s = document.querySelector('[data-testid=export-status]');
      return s && s.dataset.kind !== 'info' ? [s.dataset.kind, s.textContent] : null;`);
  async function exportNow() {
    await clickText('Export Now', 'button');
    return exportStatus();
  }
  const closeExport = async () => {
    await app.click(await app.find('[role=dialog][aria-label="Export Document"] button[aria-label=Close]'));
    await app.waitFor(`return document.querySelector('[role=dialog][aria-label="Export Document"]') === null;`);
  };

  before(async () => {
    folder = scratchFolder('korvel-advanced-');
    files = await makeFixtures(folder);
    app = await launchApp();
    await app.waitUntilShown();
    await app.execute(`window.__logs = []; window.addEventListener('app-log', (e) => __logs.push(e.detail.level + ' ' + e.detail.message));`);
  });
  after(() => app?.quit());

  it('export with no document: the documents folder\'s Exported_PDFs, and only a message', async () => {
    await openExport();
    assert.equal(
      await app.execute(`return document.querySelector('[data-testid=export-destination]').value;`),
      join(process.env.HOME, 'Documents', 'Exported_PDFs'),
    );
    assert.deepEqual(await exportNow(), ['error', 'No active document selected for export.']);
    await app.screenshot(join(folder, 'export-empty.png'));
    await closeExport();

    await clickText('Import', 'header button');
    app.setDialogs({ pick: [[files.report, files.broken]] });
    await clickText('Import File', 'button');
    await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === 2;`);
    await clickText('Done', 'button');
  });

  it('search lists every hit with its snippet, marks the pages and scrolls to a hit', async () => {
    await app.click(await app.find('[data-tool="Search"]'));
    await app.waitFor(`return document.activeElement?.dataset.testid === 'search-input';`);
    assert.equal(await textOf('[data-testid=search-hint]'), 'Enter a term to search across the entire document.');
    await app.type(await app.find('[data-testid=search-input]'), 'TOTAL\uE007');
    await app.waitFor(`return document.querySelector('[data-testid=search-count]') !== null;`);
    assert.equal(await textOf('[data-testid=search-count]'), '3 Results Found');
    const rows = await app.execute(
      `return [...document.querySelectorAll('[data-testid=search-results] button')].map((b) => [b.dataset.page, b.querySelector('p').textContent, b.querySelectorAll('mark').length]);`,
    );
    assert.deepEqual(rows, [
      ['2', 'Quarterly total rose; the total (1) held', 2],
      ['2', 'Quarterly total rose; the total (1) held', 2],
      ['3', 'Closing notes and totals', 1],
    ]);
    // "Match Case" changes the marks in the listed snippets at once, without a new search.
    const markCount = () => app.execute(`return document.querySelectorAll('[data-testid=search-results] mark').length;`);
    await clickText('Match Case', 'label');
    assert.equal(await markCount(), 0);
    await clickText('Match Case', 'label');
    assert.equal(await markCount(), 5);

    // Pages draw their marks once they have been in sight.
    await app.click((await app.findAll('[data-testid=search-results] button'))[2]);
    await app.waitFor(`return document.querySelector('[data-testid=page-label]').textContent === '3 Pages (Page 3)';`);
    await app.waitFor(`return document.querySelectorAll('[data-page-box="3"] [data-highlight]').length === 1;`);
    await app.screenshot(join(folder, 'search.png'));

    // Nothing found, then a blank input clears the list and the marks.
    await emptyField('[data-testid=search-input]');
    await app.waitFor(`return document.querySelectorAll('[data-highlight]').length === 0;`);
    await app.type(await app.find('[data-testid=search-input]'), 'zebra\uE007');
    await app.waitFor(`return document.querySelector('[data-testid=search-empty]') !== null;`);
    assert.equal(await textOf('[data-testid=search-empty]'), 'No results found for "zebra".');
    assert.equal(await textOf('[data-testid=search-count]'), '0 Results Found');
  });

  it('search offers nothing to start on a damaged file', async () => {
    await expectNothingToStartOn(app, 'broken.pdf');
    assert.equal(await app.execute(`return document.querySelector('[data-testid=search-results]');`), null);
    await app.pickDocument('Report.PDF');
  });

  it('rendering writes the selected pages as images into the picked folder', async () => {
    await app.click(await app.find('[data-tool="Rendering"]'));
    await app.waitFor(`return document.querySelectorAll('[data-testid=render-grid] [data-rendered=true]').length === 3;`);
    assert.equal(await textOf('[data-testid=render-selection]'), '3 of 3 pages selected');
    await app.screenshot(join(folder, 'rendering.png'));

    await clickText('Clear Selection', 'button');
    assert.equal(await textOf('[data-testid=render-selection]'), '0 of 3 pages selected');
    const opens = hostSeen('open').length;
    await clickText('Start Rendering', 'button');
    await app.evaluate(`await new Promise((r) => setTimeout(r, 300));`);
    assert.equal(hostSeen('open').length, opens, 'nothing selected asks for no folder');

    await app.click(await app.find('[data-testid=render-grid] [data-page-number="3"]'));
    await app.click(await app.find('[data-testid=render-grid] [data-page-number="1"] button'));
    assert.equal(await textOf('[data-testid=render-selection]'), '2 of 3 pages selected');
    await app.click(await app.find('input[name=render_format][value=JPEG]'));
    assert.equal(await app.execute(`return document.querySelector('[data-testid=render-background]');`), null);
    const out = scratchFolder('korvel-rendered-');
    app.setDialogs({ pick: [out] });
    await logsSince();
    await app.execute(`window.__progress = [];
      new MutationObserver(() => {
        const line = document.querySelector('[data-testid=render-progress]')?.textContent;
        if (line && line !== __progress.at(-1)) __progress.push(line);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
    const messages = hostSeen('message').length;
    await clickText('Start Rendering', 'button');
    await waitForHost('message', messages + 1);
    // The card follows the run page by page; lines set within one frame may be drawn as the last alone.
    const progress = (await app.execute('return window.__progress;')).map((line) => Number(line.match(/^Rendering page (\d) of 2\.\.\.$/)?.[1]));
    assert.ok(progress.length > 0 && progress.every((n, i) => n > (progress[i - 1] ?? 0)), `progress lines ${progress}`);
    assert.equal(progress.at(-1), 2);
    const dialog = hostSeen('open').at(-1);
    assert.deepEqual([dialog.title, dialog.directory, dialog.multiple], ['Select output folder for rendered images', true, false]);
    assert.equal(hostSeen('message').at(-1).message, `Successfully rendered 2 pages into ${out}`);
    assert.deepEqual(readdirSync(out).sort(), ['Report_page_1.jpeg', 'Report_page_3.jpeg']);
    assert.equal(imageOf(join(out, 'Report_page_3.jpeg')), 'JPEG 918 1188');
    assert.deepEqual(await logsSince(), [
      'INFO Starting render operation on Report.PDF, rendering 2 pages (Format: JPEG, Scale: 1.5)',
      `INFO Saved rendered page to: ${join(out, 'Report_page_1.jpeg')}`,
      `INFO Saved rendered page to: ${join(out, 'Report_page_3.jpeg')}`,
      `INFO Successfully rendered 2 pages into ${out}`,
    ]);
    await app.waitFor(`return document.querySelector('[data-testid=render-busy]') === null;`);
  });

  it('rendering a page too large for a canvas draws it at the largest scale that fits, and says so', async () => {
    await importAndPick(files.poster);
    await app.waitFor(`return document.querySelectorAll('[data-testid=render-grid] [data-rendered=true]').length === 1;`);
    await app.click(await app.find('input[name=render_format][value=PNG]'));
    await setSelect('[data-testid=render-scale]', '4');
    const out = scratchFolder('korvel-rendered-large-');
    app.setDialogs({ pick: [out] });
    await clickText('Start Rendering', 'button');
    // A drawing of some hundred million pixels takes its time.
    const [done, note] = (await doneMessage(out, 600000)).split('\n');
    assert.equal(done, `Successfully rendered 1 pages into ${out}`);
    const [, drawn] = note.match(/^Page 1 is too large to draw at scale 4; it was drawn at scale (\d\.\d\d)\.$/);
    const [format, width, height] = imageOf(join(out, 'poster_page_1.png')).split(' ');
    assert.equal(format, 'PNG');
    assert.equal(width, height);
    // Smaller than asked and than WebKit's largest canvas, yet not needlessly small.
    assert.ok(Number(width) < 16384 && Number(width) > 8000, `drawn ${width} pixels wide`);
    assert.equal(Number(drawn), Number((Number(width) / 5000).toFixed(2)));
    // Drawn, not blank: the title's ink is in the picture.
    const dark = execFileSync('convert', [join(out, 'poster_page_1.png'), '-crop', '3000x800+300+0', '-threshold', '50%', '-format', '%[fx:mean]', 'info:'], { encoding: 'utf8' });
    assert.ok(Number(dark) < 0.99, `the title is drawn (mean ${dark})`);
    await app.waitFor(`return document.querySelector('[data-testid=render-busy]') === null;`);
    await app.pickDocument('Report.PDF');
    await app.waitFor(`return document.querySelectorAll('[data-testid=render-grid] [data-rendered=true]').length === 3;`);
  });

  it('rendering draws every page of a long document as poppler does', async () => {
    await importAndPick(files.manual);
    await app.waitFor(`return document.querySelector('[data-testid=render-selection]')?.textContent === '${MANUAL_PAGES} of ${MANUAL_PAGES} pages selected';`);
    await app.click(await app.find('input[name=render_format][value=PNG]'));
    await setSelect('[data-testid=render-scale]', '2');
    const out = scratchFolder('korvel-rendered-manual-');
    app.setDialogs({ pick: [out] });
    await clickText('Start Rendering', 'button');
    assert.equal(await doneMessage(out, 600000), `Successfully rendered ${MANUAL_PAGES} pages into ${out}`);
    const poppler = scratchFolder('korvel-poppler-manual-');
    execFileSync('pdftoppm', ['-r', '144', '-png', files.manual, join(poppler, 'p')]);
    for (let n = 1; n <= MANUAL_PAGES; n++) {
      const ours = join(out, `manual_page_${n}.png`);
      assert.equal(imageOf(ours), 'PNG 1224 1584');
      const [ink, expected] = [inkOf(ours), inkOf(join(poppler, `p-${String(n).padStart(2, '0')}.png`))];
      assert.ok(expected > 0.01 && Math.abs(ink - expected) < expected / 2, `page ${n}: ink ${ink}, poppler's ${expected}`);
    }
    await app.waitFor(`return document.querySelector('[data-testid=render-busy]') === null;`);
    await app.pickDocument('Report.PDF');
    await app.waitFor(`return document.querySelectorAll('[data-testid=render-grid] [data-rendered=true]').length === 3;`);
  });

  it('rendering into a folder that cannot be written reports the failure', async () => {
    app.setDialogs({ pick: [join(folder, 'no', 'such', 'folder')] });
    const messages = hostSeen('message').length;
    await clickText('Start Rendering', 'button');
    await waitForHost('message', messages + 1);
    assert.equal(hostSeen('message').at(-1).message, 'Failed to render pages. See console for details.');
    assert.match((await logsSince()).at(-1), /^ERROR Render operation failed: .+/);
    await app.waitFor(`return document.querySelector('[data-testid=render-busy]') === null;`);

    await expectNothingToStartOn(app, 'broken.pdf');
    await app.pickDocument('Report.PDF');
    await app.waitFor(`return document.querySelector('[data-testid=render-grid]') !== null;`);
  });

  it('export copies the file unchanged, and writes page images into a typed folder it creates', async () => {
    await openExport();
    assert.equal(await app.execute(`return document.querySelector('[data-testid=export-destination]').value;`), folder);

    // Browse for a PDF copy: the save dialog suggests the name beside the destination.
    const chosen = join(folder, 'picked', 'copy.PDF');
    app.setDialogs({ pick: [chosen] });
    const saves = hostSeen('save').length;
    await app.click(await app.find('button[title="Browse destination folder"]'));
    await waitForHost('save', saves + 1);
    const save = hostSeen('save').at(-1);
    assert.deepEqual([save.title, save.defaultPath, save.filters], ['', join(folder, 'Report_exported.pdf'), [{ name: 'PDF Document', extensions: ['pdf'] }]]);
    await app.waitFor(`return document.querySelector('[data-testid=export-destination]').value === arguments[0];`, { args: [chosen] });
    await logsSince();
    assert.deepEqual(await exportNow(), ['success', `Successfully exported PDF to: ${chosen}`]);
    assert.deepEqual(await logsSince(), [`INFO Successfully exported PDF to: ${chosen}`]);
    assert.equal(Buffer.compare(readFileSync(chosen), readFileSync(files.report)), 0);
    execFileSync('qpdf', ['--check', chosen]);

    const pages = join(folder, 'images', 'deeper');
    await setSelect('[data-testid=export-format]', 'PNG');
    await setSelect('[data-testid=export-quality]', 'Low (Small File Size)');
    await emptyField('[data-testid=export-destination]');
    await app.type(await app.find('[data-testid=export-destination]'), pages);
    // Every status line shown on the way, as the dialog draws it.
    await app.execute(`window.__exportLines = [];
      new MutationObserver(() => {
        const line = document.querySelector('[data-testid=export-status]')?.textContent;
        if (line && line !== window.__exportLines.at(-1)) window.__exportLines.push(line);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
    assert.deepEqual(await exportNow(), ['success', `Successfully exported 3 page(s) to folder: ${pages}`]);
    const shown = await app.execute(`return window.__exportLines;`);
    const progress = shown.slice(0, -1);
    assert.ok(progress.some((line) => /^Exporting page [1-3] of 3\.\.\.$/.test(line)), shown.join(' | '));
    assert.ok(progress.every((line) => /^Exporting (document|page [1-3] of 3)\.\.\.$/.test(line)), shown.join(' | '));
    assert.deepEqual(readdirSync(pages).sort(), ['Report_page_1.png', 'Report_page_2.png', 'Report_page_3.png']);
    assert.equal(imageOf(join(pages, 'Report_page_2.png')), 'PNG 612 792');
    assert.deepEqual(await logsSince(), [], 'page images are not logged');
    await app.screenshot(join(folder, 'export-done.png'));

    // Closed while it runs, the export still writes every page.
    const late = join(folder, 'late');
    await setSelect('[data-testid=export-quality]', 'Maximum (Print Ready)');
    await emptyField('[data-testid=export-destination]');
    await app.type(await app.find('[data-testid=export-destination]'), late);
    await clickText('Export Now', 'button');
    await closeExport();
    await until(() => existsSync(late) && readdirSync(late).length === 3, { message: 'the pages of the closed export were not all written' });
    assert.equal(imageOf(join(late, 'Report_page_1.png')), 'PNG 2448 3168');
  });

  it('export of a damaged file copies it, but its page images fail inside the dialog', async () => {
    await app.pickDocument('broken.pdf');
    await openExport();
    assert.deepEqual(await exportNow(), ['success', `Successfully exported PDF to: ${join(folder, 'broken_exported.pdf')}`]);
    await setSelect('[data-testid=export-format]', 'JPEG');
    const [kind, message] = await exportNow();
    assert.equal(kind, 'error');
    assert.match(message, /^Export failed: .+/);
    assert.ok(!existsSync(join(folder, 'broken_page_1.jpg')));
    await closeExport();
  });
});
