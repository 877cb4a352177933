// The user guide, the product information and the exit confirmation in the
// real program; the last case ends it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, programPids, repoRoot, scratchFolder, until } from './harness.mjs';

const WEBSITE = 'https://www.brannocksoftware.com/';
const SUPPORT = 'https://www.brannocksoftware.com/contact';
const guide = '[role=dialog][aria-label="Comprehensive User Guide"]';
const exitDialog = '[role=dialog][aria-label="Exit Application"]';

const present = (app, css) => app.execute(`return document.querySelector(arguments[0]) !== null;`, [css]);
const textOf = (app, css) => app.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [css]);
const openedUrls = (app) => app.hostLog().filter((entry) => entry.opener === 'open_url').map((entry) => entry.url);
// Requests to close the main window (the splash's own close at start-up is left out).
const mainCloses = (app) => app.hostLog().filter((entry) => entry.window === 'close' && entry.label === 'main');

const waitUntil = (check, what) => until(check, { message: `timed out waiting for ${what}` });

// A press on the window's corner, which only a dialog's veil covers there.
const clickCorner = (app) =>
  app.actions([
    {
      type: 'pointer',
      id: 'mouse',
      parameters: { pointerType: 'mouse' },
      actions: [
        { type: 'pointerMove', x: 5, y: 790, origin: 'viewport' },
        { type: 'pointerDown', button: 0 },
        { type: 'pointerUp', button: 0 },
      ],
    },
  ]);

describe('help, product information and exit', () => {
  let app;
  before(async () => {
    app = await launchApp();
    await app.waitUntilShown();
  });
  after(() => app?.quit());

  it('"Help" opens the guide with its six sections and the shortcuts', async () => {
    await app.click(await app.findByText('Help', 'header button'));
    assert.equal(await present(app, guide), true);
    const headings = await app.execute(`return [...document.querySelectorAll(arguments[0] + ' section h3')].map((h) => h.textContent);`, [guide]);
    assert.deepEqual(headings, [
      '1. Edit & Annotate',
      '2. Global Search',
      '3. Organize, Split & Extract',
      '4. Security & Watermarking',
      '5. Batch Processing',
      'Keyboard Shortcuts',
    ]);
    const shortcuts = await app.execute(`return [...document.querySelectorAll(arguments[0] + ' kbd')].map((k) => k.parentElement.textContent);`, [guide]);
    assert.deepEqual(shortcuts, [
      'Zoom InCtrl + +',
      'Zoom OutCtrl + -',
      'Smooth ScrollCtrl + Mouse Wheel',
      'Undo (While Editing)Ctrl + Z',
      'Redo (While Editing)Ctrl + Y',
    ]);
    const size = await app.execute(`const box = document.querySelector(arguments[0]).firstElementChild.getBoundingClientRect();
      return [box.width <= 896, box.height <= innerHeight * 0.85 + 0.5];`, [guide]);
    assert.deepEqual(size, [true, true]);
  });

  it('the guide stays open on a backdrop click and on Escape; "Get Support" reaches the opener', async () => {
    assert.equal(await app.execute(`return document.elementFromPoint(5, 790).matches(arguments[0]);`, [guide]), true);
    await clickCorner(app);
    await app.keys(['\uE00C']);
    assert.equal(await present(app, guide), true);

    await app.click(await app.findByText('Get Support', `${guide} a`));
    await waitUntil(() => openedUrls(app).length === 1, 'the opener');
    assert.deepEqual(openedUrls(app), [SUPPORT]);
    assert.equal(await present(app, guide), true);
  });

  it('"Close" and the cross both close the guide', async () => {
    await app.click(await app.findByText('Close', `${guide} button`));
    assert.equal(await present(app, guide), false);
    await app.click(await app.findByText('Help', 'header button'));
    await app.click(await app.find(`${guide} button[aria-label=Close]`));
    assert.equal(await present(app, guide), false);
  });

  it('"Product Info" shows the product page and card; the website link reaches the opener', async () => {
    await app.click(await app.find('[data-tool="Product Info"]'));
    assert.equal(
      await textOf(app, '[data-testid=product-page]'),
      'Korvel PDF EditorVersion 1.1.0ByBrannock SoftwareWebsitehttps://www.brannocksoftware.comCopyright© 2026 Brannock Software. All rights reserved.' +
        'A professional PDF editing suite designed for modern workflows. Includes advanced tools for merging, splitting, compressing, OCR, and more.' +
        'Third-party notices',
    );
    assert.equal(
      await textOf(app, '[data-testid=product-card]'),
      'Korvel PDF EditorVersion 1.1.0Developed by Brannock Softwarehttps://www.brannocksoftware.com© 2026 Brannock Software. All rights reserved.',
    );
    // Without a document the card in the options column takes no clicks; the page does.
    await assert.rejects(app.clickOnce(await app.find('[data-testid=product-card] a')), /intercepted|obscured|interactable/i);
    await app.click(await app.find('[data-testid=product-page] a'));
    await waitUntil(() => openedUrls(app).length === 2, 'the opener');
    assert.equal(openedUrls(app)[1], WEBSITE);
  });

  it('"Third-party notices" on the product page shows the notices the build wrote, served from the program itself', async () => {
    await app.click(await app.findByText('Third-party notices', '[data-testid=product-page] button'));
    const shown = await app.waitFor(`return document.querySelector('[data-testid=third-party-notices]')?.textContent;`);
    assert.equal(shown, readFileSync(join(repoRoot, 'dist', 'THIRD-PARTY-NOTICES.txt'), 'utf8'));
    for (const carried of ['react 19', 'pdf-lib 1.17.1 (MIT)', 'pdfjs-dist 6', 'pdfjs-dist 4.10', 'tesseract.js-core', 'fonts-nanum', 'LICENSE_FOXIT'])
      assert.ok(shown.includes(carried), `the notices name ${carried}`);
    // The same file is installed with the program.
    const prefix = scratchFolder('korvel-install-');
    execFileSync('cmake', ['--install', join(repoRoot, 'build'), '--prefix', prefix], { stdio: 'ignore' });
    assert.equal(readFileSync(join(prefix, 'share/doc/korvel-pdf-editor/THIRD-PARTY-NOTICES.txt'), 'utf8'), shown);
    await app.click(await app.findByText('Third-party notices', '[data-testid=product-page] button'));
    assert.equal(await present(app, '[data-testid=third-party-notices]'), false);
  });

  it('exit: "Cancel" and the cross keep the program; "Exit" closes the main window and the program ends', async () => {
    const closeButton = 'header button[aria-label=Close]';
    await app.click(await app.find(closeButton));
    assert.match(await textOf(app, exitDialog), /^Exit ApplicationAre you sure you want to exit\?Any unsaved changes to your documents will be lost\.CancelExit$/);
    await app.click(await app.findByText('Cancel', `${exitDialog} button`));
    assert.equal(await present(app, exitDialog), false);
    await app.click(await app.find(closeButton));
    await app.click(await app.find(`${exitDialog} button[aria-label=Close]`));
    assert.equal(await present(app, exitDialog), false);
    assert.deepEqual(mainCloses(app), []);

    const pids = programPids(app);
    assert.equal(pids.length, 1, 'one program for this launch');
    await app.click(await app.find(closeButton));
    await app.click(await app.findByText('Exit', `${exitDialog} button`)).catch(() => undefined); // the session may end with the window
    await waitUntil(() => mainCloses(app).length > 0, 'the close request');
    assert.deepEqual(mainCloses(app).map((entry) => entry.found), [true]);
    await waitUntil(() => programPids(app).length === 0, 'the program to end');
  });
});
