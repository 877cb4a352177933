// Files named on the command line (a file manager's "Open with") are imported
// as the import dialog would import them; --help starts no window.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { binary, fixtures, launchApp, scratchFolder } from './harness.mjs';

const consoleRows = (app) =>
  app.execute(`return [...document.querySelectorAll('[data-testid=console-body] [data-level]')]
    .map((row) => row.dataset.level + ' ' + row.lastElementChild.textContent);`);

describe('files named on the command line', () => {
  let app;
  let folder;
  before(async () => {
    folder = scratchFolder('korvel-launch-');
    copyFileSync(join(fixtures, 'shell', 'plain.pdf'), join(folder, 'first.pdf'));
    copyFileSync(join(fixtures, 'shell', 'locked.pdf'), join(folder, 'locked.pdf'));
    copyFileSync(join(fixtures, 'shell', 'plain.pdf'), join(folder, 'third file.pdf'));
    app = await launchApp({ args: [join(folder, 'first.pdf'), join(folder, 'locked.pdf'), join(folder, 'third file.pdf')] });
    await app.waitUntilShown();
  });
  after(() => app?.quit());

  it('joins the open ones to the document list and asks for the locked one', async () => {
    await app.waitFor(`return document.querySelector('[aria-label="Password Required"]')?.textContent.includes('locked.pdf');`);
    await app.waitFor(`return document.querySelector('[data-testid=document-picker]').textContent.includes('first.pdf');`);
    await app.click(await app.findByText('Skip File', 'button'));
    await app.click(await app.find('[data-testid=document-picker]'));
    const listed = await app.execute(`return [...document.querySelectorAll('[data-testid=document-list] button')].map((b) => b.textContent);`);
    assert.deepEqual(listed.map((text) => text.match(/first\.pdf|third file\.pdf|locked\.pdf/)?.[0]), ['first.pdf', 'third file.pdf']);
    await app.click(await app.find('[data-testid=document-picker]'));

    await app.click(await app.find('[data-tool="Logs"]'));
    const rows = await consoleRows(app);
    assert.deepEqual(
      rows.slice(1).map((row) => row.replace(/ \(.*\)$/, '')),
      [
        'INFO Successfully imported file: first.pdf',
        'INFO Successfully imported file: third file.pdf',
        'WARN Imported password-protected file: locked.pdf. Added to unlock queue.',
      ],
    );
    // Handed over once: the page asking again gets none.
    assert.deepEqual(await app.invoke('get_launch_files'), []);
  });
});

it('--help prints the usage line and starts no window', () => {
  const run = spawnSync(binary, ['--help'], { encoding: 'utf8', timeout: 20000, env: { ...process.env, GSETTINGS_BACKEND: 'memory' } });
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stdout, 'Usage: korvel-pdf-editor [--help] [FILE...]\n');
});
