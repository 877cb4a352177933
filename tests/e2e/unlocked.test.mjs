// Encrypted documents in the real program: a file that needs its user password
// is asked for once and is then read by the viewer, the search, the page
// images of the export; a file with only an owner password opens without a
// question; a tool that rewrites the bytes says the file is password-protected.
// The files are made here with qpdf.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { makeDocument } from '../fixtures/viewer/make.mjs';
import { launchApp, scratchFolder } from './harness.mjs';

const unlockDialog = '[role=dialog][aria-label="Password Required"]';
const PROTECTED = 'The document is password-protected, so this tool cannot rewrite it.';

describe('encrypted documents', () => {
  let app;
  let folder;
  const files = {};
  const clickText = async (text, css = 'button') => app.click(await app.findByText(text, css));
  const rows = () => app.execute(`return [...document.querySelectorAll('[data-testid=import-table] tbody tr')].map((r) => r.cells[0].textContent);`);
  const rendered = (name) =>
    app.waitFor(`return document.querySelector('[data-page-box="1"][data-rendered=true]') !== null
      && document.querySelector('[data-testid=viewer-error]') === null
      && document.querySelector('[data-testid=document-picker]').textContent.includes(arguments[0]);`, { args: [name], timeout: 20000 });

  before(async () => {
    folder = scratchFolder('korvel-unlocked-');
    const plain = await makeDocument(join(folder, 'plain.pdf'), 3);
    files.aes = join(folder, 'aes128.pdf');
    files.ownerOnly = join(folder, 'owner-only.pdf');
    execFileSync('qpdf', ['--encrypt', 'user', 'owner', '128', '--use-aes=y', '--', plain, files.aes]);
    execFileSync('qpdf', ['--encrypt', '', 'owner', '128', '--use-aes=y', '--', plain, files.ownerOnly]);
    app = await launchApp();
    await app.waitUntilShown();
    await app.recordNotices();
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [[files.aes, files.ownerOnly]] });
    await clickText('Import File');
  });
  after(() => app?.quit());

  it('asks only for the file whose user password is not empty', async () => {
    await app.waitFor(`return document.querySelector(arguments[0]) !== null;`, { args: [unlockDialog] });
    assert.match(await app.execute(`return document.querySelector(arguments[0]).textContent;`, [unlockDialog]), /aes128\.pdf/);
    assert.deepEqual(await rows(), ['owner-only.pdf']);
    await app.type(await app.find(`${unlockDialog} input[type=password]`), 'user\uE007');
    await app.waitFor(`return document.querySelector(arguments[0]) === null;`, { args: [unlockDialog] });
    assert.deepEqual(await rows(), ['owner-only.pdf', 'aes128.pdf']);
    await clickText('Done');
  });

  it('shows, searches and exports page images of the unlocked file with the password given once', async () => {
    await app.pickDocument('aes128.pdf');
    await rendered('aes128.pdf');

    await app.click(await app.find('[data-tool="Search"]'));
    await app.waitFor(`return document.activeElement?.dataset.testid === 'search-input';`);
    await app.type(await app.find('[data-testid=search-input]'), 'Quarterly\uE007');
    await app.waitFor(`return document.querySelector('[data-testid=search-count]') !== null;`);
    assert.equal(await app.execute(`return document.querySelector('[data-testid=search-count]').textContent;`), '3 Results Found');

    await clickText('Export', 'header button');
    await app.waitFor(`return document.querySelector('[data-testid=export-destination]') !== null;`);
    const pages = join(folder, 'pages');
    await app.execute(
      `const el = document.querySelector('[data-testid=export-format]');
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(el, 'PNG');
       el.dispatchEvent(new Event('change', { bubbles: true }));`,
    );
    await app.waitFor(`return document.querySelector('[data-testid=export-destination]').value === arguments[0];`, { args: [folder] });
    await app.type(await app.find('[data-testid=export-destination]'), '\uE009a\uE000\uE003');
    await app.type(await app.find('[data-testid=export-destination]'), pages);
    await clickText('Export Now');
    const status = await app.waitFor(`const s = document.querySelector('[data-testid=export-status]');
      return s && s.dataset.kind !== 'info' ? [s.dataset.kind, s.textContent] : null;`);
    assert.deepEqual(status, ['success', `Successfully exported 3 page(s) to folder: ${pages}`]);
    assert.deepEqual(readdirSync(pages).sort(), ['aes128_page_1.png', 'aes128_page_2.png', 'aes128_page_3.png']);
    await app.click(await app.find('[role=dialog][aria-label="Export Document"] button[aria-label=Close]'));
  });

  it('says plainly that a tool cannot rewrite a password-protected file', async () => {
    await app.click(await app.find('[data-tool="Watermark"]'));
    await app.waitFor(`return document.querySelector('[data-testid=watermark-options]') !== null;`);
    app.setDialogs({ pick: [[join(folder, 'never.pdf')]] });
    await clickText('Apply Watermark');
    await app.waitFor(`return window.__notices.length > 0;`);
    assert.deepEqual(await app.execute(`return window.__notices.splice(0);`), [`error ${PROTECTED}`]);
    assert.deepEqual(readdirSync(folder).filter((f) => f === 'never.pdf'), []);
  });

  it('opens the owner-password file in the viewer without a question', async () => {
    await app.click(await app.find('[data-tool="Edit PDF"]'));
    await app.pickDocument('owner-only.pdf');
    await rendered('owner-only.pdf');
    assert.equal(await app.execute(`return document.querySelector(arguments[0]);`, [unlockDialog]), null);
  });

  it('unlocks files imported together, each with its own password typed over the one kept from the file before', async () => {
    const plain = await makeDocument(join(folder, 'together.pdf'), 1);
    // Four passwords, and a fifth file with the fourth's, answered by Enter alone.
    const passwords = ['amber-1', 'birch-22', 'cedar-333', 'dune-4444', 'dune-4444'];
    const locked = passwords.map((password, i) => {
      const path = join(folder, `locked-${i + 1}.pdf`);
      execFileSync('qpdf', ['--encrypt', password, `owner-${i}`, '256', '--', plain, path]);
      return path;
    });
    // Keys to the focused field, as a user types: no caret placed by the driver.
    const typeKeys = (keys) =>
      app.actions([{ type: 'key', id: 'keyboard', actions: [...keys].flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]) }]);
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [locked] });
    await clickText('Import File');
    for (const [i, password] of passwords.entries()) {
      const name = `locked-${i + 1}.pdf`;
      await app.waitFor(`return document.querySelector(arguments[0] + ' strong')?.textContent === arguments[1];`, { args: [unlockDialog, name] });
      await app.waitFor(`return document.activeElement?.matches(arguments[0] + ' input[type=password]');`, { args: [unlockDialog] });
      const same = i > 0 && passwords[i - 1] === password;
      await typeKeys(same ? '\uE007' : `${password}\uE007`);
      await app.waitFor(
        `return document.querySelector(arguments[0] + ' strong')?.textContent !== arguments[1] || document.querySelector(arguments[0] + ' [role=alert]') !== null;`,
        { args: [unlockDialog, name] },
      );
      assert.equal(await app.execute(`return document.querySelector(arguments[0] + ' [role=alert]');`, [unlockDialog]), null, `${name} was refused`);
    }
    assert.deepEqual((await rows()).slice(-5), passwords.map((_, i) => `locked-${i + 1}.pdf`));
    await clickText('Done');
  });
});
