// The interface shell in the real program: layout and greying, import of files
// and folders, the unlock dialog, the picker, tool routing and window buttons.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fixtures, launchApp, scratchFolder } from './harness.mjs';

const plainPdf = join(fixtures, 'shell', 'plain.pdf');
const lockedPdf = join(fixtures, 'shell', 'locked.pdf'); // user password "user"

// Text as the page holds it (headings are shown in capitals by style only).
const textOf = (app, css) =>
  app.execute(`const el = document.querySelector(arguments[0]); return el ? el.textContent : null;`, [css]);
const importRows = (app) =>
  app.execute(
    `return [...document.querySelectorAll('[data-testid=import-table] tbody tr')].map((row) =>
       [...row.cells].map((cell) => cell.textContent));`,
  );
const isGreyed = (app, css) =>
  app.execute(
    `const style = getComputedStyle(document.querySelector(arguments[0]));
     return style.opacity === '0.4' && style.pointerEvents === 'none' && style.filter.includes('grayscale');`,
    [css],
  );
const unlockDialog = '[role=dialog][aria-label="Password Required"]';
const hasUnlockDialog = (app) => app.execute(`return document.querySelector(arguments[0]) !== null;`, [unlockDialog]);
const openDialogsSeen = (app) => app.hostLog().filter((entry) => entry.dialog === 'open');
// After the host has shown `count` open dialogs, gives their answers time to land.
async function settleAfterDialogs(app, count) {
  for (let i = 0; openDialogsSeen(app).length < count; i++) {
    assert.ok(i < 100, 'the open dialog was never asked for');
    await new Promise((r) => setTimeout(r, 50));
  }
  await app.evaluate(`await new Promise((r) => setTimeout(r, 300));`);
}

// Elements found in the page; WebDriver hands them back as one-key references.
async function find(app, css, text) {
  const ref = await app.execute(
    `const [css, text] = arguments;
     const all = [...document.querySelectorAll(css)];
     return (text === null ? all[0] : all.find((e) => e.textContent.trim() === text)) ?? null;`,
    [css, text ?? null],
  );
  if (!ref) throw new Error(`nothing matches ${css}${text ? ` with the text ${text}` : ''}`);
  return Object.values(ref)[0];
}
const click = async (app, css, text) => app.click(await find(app, css, text));
const clickText = (app, text, css = 'button') => click(app, css, text);

describe('interface shell', () => {
  let app;
  let folder;
  before(async () => {
    folder = scratchFolder('korvel-shell-');
    copyFileSync(plainPdf, join(folder, 'first.pdf'));
    copyFileSync(lockedPdf, join(folder, 'second.pdf'));
    copyFileSync(plainPdf, join(folder, 'third.pdf'));
    mkdirSync(join(folder, 'batch', 'inner'), { recursive: true });
    copyFileSync(plainPdf, join(folder, 'batch', 'inner', 'nested.pdf'));
    mkdirSync(join(folder, 'empty'));
    app = await launchApp();
    // The main window shows after the splash; clicks need it on screen.
    await app.waitUntilShown();
    // Hear the log from here on, beside the root view.
    await app.execute(`window.__log = []; window.addEventListener('app-log', (e) => __log.push(e.detail.level + ' ' + e.detail.message));`);
  });
  after(() => app?.quit());

  it('starts with nothing imported: tool groups and options greyed, "Edit PDF" without a document', async () => {
    assert.equal(await textOf(app, '[data-testid=document-picker]'), 'No Document');
    assert.equal(await isGreyed(app, '[data-testid=tool-groups]'), true);
    assert.equal(await isGreyed(app, '[data-testid=options-content]'), true);
    assert.equal(await app.execute(`return document.querySelector('[data-tool="Logs"]').closest('[data-testid=tool-groups]');`), null);
    assert.match(await textOf(app, '[data-testid=workspace]'), /No Document SelectedImport a PDF file to view it here\./);
    assert.match(await textOf(app, '[data-testid=options-content]'), /Name:NoneSize:-Date:-Edit PDF Options/);
    const layout = await app.execute(`return [
      document.querySelector('aside').getBoundingClientRect().width,
      document.querySelector('[data-testid=options-panel]').getBoundingClientRect().width,
      document.querySelector('header').getBoundingClientRect().height];`);
    assert.deepEqual(layout, [220, 288, 48]);
  });

  it('"Search" in the title bar makes "Search" the active tool, even with no document', async () => {
    await clickText(app, 'Search', 'header button');
    await app.waitFor(`return document.querySelector('[data-tool="Search"]').getAttribute('aria-pressed') === 'true';`);
    assert.equal(await textOf(app, '[data-testid=options-header]'), 'Search Options');
    assert.match(await textOf(app, '[data-testid=workspace]'), /No Document Selected/);
    await click(app, '[data-tool="Logs"]'); // the bottom block stays usable
    assert.equal(await textOf(app, '[data-testid=options-header]'), 'Logs Options');
  });

  it('cancelled pickers add nothing', async () => {
    await clickText(app, 'Import', 'header button');
    assert.deepEqual(await importRows(app), [['No files imported yet.']]);
    app.setDialogs({ pick: [null, null] });
    await clickText(app, 'Import File');
    await clickText(app, 'Import Folder');
    await settleAfterDialogs(app, 2);
    const [files, dir] = openDialogsSeen(app);
    assert.deepEqual([files.multiple, files.directory, files.filters, files.title], [true, false, [{ name: 'PDF', extensions: ['pdf'] }], '']);
    assert.deepEqual([dir.multiple, dir.directory], [false, true]);
    assert.deepEqual(await importRows(app), [['No files imported yet.']]);
    assert.deepEqual(await app.execute(`return __log;`), []);
  });

  it('lists the open files of an import, queues the locked one and asks for it at once', async () => {
    const paths = ['first.pdf', 'second.pdf', 'third.pdf'].map((name) => join(folder, name));
    app.setDialogs({ pick: [paths] });
    await clickText(app, 'Import File');
    await app.waitFor(`return document.querySelector(arguments[0]) !== null;`, { args: [unlockDialog] });
    const rows = await importRows(app);
    assert.deepEqual(rows.map((row) => row[0]), ['first.pdf', 'third.pdf']);
    assert.match(rows[0][2], /^[A-Z][a-z]{2} \d{2}, \d{4}$/);
    assert.equal(rows[0][3], folder);
    assert.equal(await textOf(app, `${unlockDialog} strong`), 'second.pdf');
    assert.deepEqual(await app.execute(`return __log;`), [
      'INFO Successfully imported file: first.pdf (861 B)',
      'INFO Successfully imported file: third.pdf (861 B)',
      'WARN Imported password-protected file: second.pdf. Added to unlock queue.',
    ]);
    // The unlock dialog lies above the import dialog and takes the focus.
    assert.equal(await app.execute(`return document.activeElement.getAttribute('placeholder');`), 'Enter password...');
    // The first record became the active document; the tools are usable now.
    assert.equal(await textOf(app, '[data-testid=document-picker]'), 'first.pdf');
    assert.equal(await isGreyed(app, '[data-testid=tool-groups]'), false);
  });

  it('checks the password: empty, wrong, then right', async () => {
    const field = await find(app, `${unlockDialog} input[type=password]`);
    const message = () => textOf(app, `${unlockDialog} [role=alert]`);
    await app.type(field, '   \uE007'); // spaces, then Enter
    await app.waitFor(`return document.querySelector(arguments[0] + ' [role=alert]') !== null;`, { args: [unlockDialog] });
    assert.equal(await message(), 'Please enter a password.');

    await app.clear(field);
    await app.type(field, 'wrong');
    await clickText(app, 'Unlock', `${unlockDialog} button`);
    await app.waitFor(`return document.querySelector(arguments[0] + ' [role=alert]')?.textContent.startsWith('Incorrect');`, { args: [unlockDialog] });
    assert.equal(await message(), 'Incorrect password. Please try again.');
    assert.equal(await app.execute(`return document.querySelector(arguments[0] + ' input').value;`, [`${unlockDialog}`]), 'wrong');

    await app.clear(field);
    await app.type(field, 'user');
    await clickText(app, 'Unlock', `${unlockDialog} button`);
    await app.waitFor(`return document.querySelector(arguments[0]) === null;`, { args: [unlockDialog] });
    assert.deepEqual((await importRows(app)).map((row) => row[0]), ['first.pdf', 'third.pdf', 'second.pdf']);
    assert.equal((await app.execute(`return __log;`)).length, 3, 'an unlock writes no log line');
  });

  it('"Skip File" drops one queued entry; the dialog keeps what was typed; an unlock clears every entry of the file', async () => {
    const passwordValue = () => app.execute(`return document.querySelector(arguments[0] + ' input').value;`, [unlockDialog]);
    app.setDialogs({ pick: [[join(folder, 'second.pdf'), join(folder, 'second.pdf')], [join(folder, 'second.pdf'), join(folder, 'second.pdf')]] });
    await clickText(app, 'Import File');
    await app.waitFor(`return document.querySelector(arguments[0]) !== null;`, { args: [unlockDialog] });
    // The veil takes the pointer from everything beneath it.
    await assert.rejects(app.clickOnce(await find(app, '[data-tool="Merge"]')), /intercepted|obscured/i);
    await app.type(await find(app, `${unlockDialog} input`), 'typed');
    await clickText(app, 'Skip File', `${unlockDialog} button`);
    assert.equal(await hasUnlockDialog(app), true, 'the second entry of the file is asked for next');
    assert.equal(await passwordValue(), 'typed');
    await clickText(app, 'Skip File', `${unlockDialog} button`);
    assert.equal(await hasUnlockDialog(app), false);
    assert.equal((await importRows(app)).length, 3, 'a skipped file is not imported');

    await clickText(app, 'Import File');
    await app.waitFor(`return document.querySelector(arguments[0]) !== null;`, { args: [unlockDialog] });
    await app.type(await find(app, `${unlockDialog} input`), 'user\uE007');
    await app.waitFor(`return document.querySelector(arguments[0]) === null;`, { args: [unlockDialog] });
    assert.deepEqual((await importRows(app)).map((row) => row[0]), ['first.pdf', 'third.pdf', 'second.pdf', 'second.pdf']);
  });

  it('imports a folder with the PDF files below it; a folder without any adds nothing', async () => {
    app.setDialogs({ pick: [join(folder, 'empty'), join(folder, 'batch')] });
    const seen = openDialogsSeen(app).length;
    await clickText(app, 'Import Folder');
    await settleAfterDialogs(app, seen + 1);
    assert.equal((await importRows(app)).length, 4);
    await clickText(app, 'Import Folder');
    await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === 5;`);
    const last = (await importRows(app)).at(-1);
    assert.deepEqual([last[0], last[3]], ['nested.pdf', join(folder, 'batch', 'inner')]);
    await clickText(app, 'Done');
    assert.equal(await app.execute(`return document.querySelector('[role=dialog]');`), null);
  });

  it('keeps the active document over later imports and changes it only from the picker', async () => {
    assert.equal(await textOf(app, '[data-testid=document-picker]'), 'first.pdf');
    await click(app, '[data-testid=document-picker]');
    const rows = await app.execute(`return [...document.querySelectorAll('[data-testid=document-list] button')].map((b) => b.textContent);`);
    assert.deepEqual(rows, ['first.pdf', 'third.pdf', 'second.pdf', 'second.pdf', 'nested.pdf']);
    await clickText(app, 'third.pdf', '[data-testid=document-list] button');
    assert.equal(await app.execute(`return document.querySelector('[data-testid=document-list]');`), null);
    assert.equal(await textOf(app, '[data-testid=document-picker]'), 'third.pdf');
    assert.match(await textOf(app, '[data-testid=document-info]'), /Name:third\.pdfSize:861 BDate:[A-Z][a-z]{2} \d{1,2}, \d{4}$/);
    assert.equal(await isGreyed(app, '[data-testid=options-content]'), false);
  });

  it('routes the tools: the header follows the active tool', async () => {
    for (const tool of ['Batch Process', 'Merge', 'Edit PDF']) {
      await click(app, `[data-tool="${tool}"]`);
      assert.equal(await textOf(app, '[data-testid=options-header]'), `${tool} Options`);
    }
  });

  it('shows each app-notification as a notice that goes away by itself', async () => {
    await app.execute(`
      document.dispatchEvent(new CustomEvent('app-notification', { detail: { type: 'success', message: 'Watermark added.' } }));
      document.dispatchEvent(new CustomEvent('app-notification', { detail: { type: 'error', message: 'Watermark failed.' } }));`);
    const notices = () =>
      app.execute(`return [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.dataset.type + ' ' + t.textContent);`);
    await app.waitFor(`return document.querySelectorAll('[data-sonner-toast]').length === 2;`);
    assert.deepEqual((await notices()).sort(), ['error Watermark failed.', 'success Watermark added.']);
    await click(app, '[data-tool="Merge"]'); // input is not blocked meanwhile
    await app.waitFor(`return document.querySelectorAll('[data-sonner-toast]').length === 0;`, { timeout: 10000 });
  });

  it('maximises and minimises its own window through the host', async () => {
    await click(app, 'button[aria-label=Maximize]');
    await app.waitFor(`return document.querySelector('button[aria-label=Restore]') !== null;`);
    await click(app, 'button[aria-label=Minimize]');
    await app.evaluate(`await new Promise((r) => setTimeout(r, 200));`);
    const requests = app.hostLog().filter((entry) => 'label' in entry).map((entry) => `${entry.window} ${entry.label}`);
    assert.deepEqual(requests.slice(-2), ['maximize main', 'minimize main']);
  });
});
