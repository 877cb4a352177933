// Files that are no PDF the library can open: their import is logged as the
// record is made, their failure to open at error level, and no tool offers to
// start on them.
import assert from 'node:assert/strict';
import { copyFileSync, writeFileSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fixtures, launchApp, repoRoot, scratchFolder } from './harness.mjs';
import { expectNothingToStartOn } from './unopened.mjs';

const BAD = ['empty.pdf', 'random.pdf', 'picture.pdf'];

describe('documents that do not open', () => {
  let app;
  before(async () => {
    const folder = scratchFolder('korvel-failed-');
    writeFileSync(join(folder, 'empty.pdf'), '');
    writeFileSync(join(folder, 'random.pdf'), randomBytes(4096));
    copyFileSync(join(repoRoot, 'ui', 'public', 'icon.png'), join(folder, 'picture.pdf'));
    copyFileSync(join(fixtures, 'shell', 'plain.pdf'), join(folder, 'good.pdf'));
    app = await launchApp();
    await app.waitUntilShown();
    await app.execute(`window.__log = []; window.addEventListener('app-log', (e) => __log.push(e.detail.level + ' ' + e.detail.message));`);
    await app.importDocuments([...BAD, 'good.pdf'].map((name) => join(folder, name)));
  });
  after(() => app?.quit());

  it('logs each import, then each failure to open at error level with the file name', async () => {
    await app.eventually(async () => {
      const log = await app.execute('return window.__log;');
      for (const name of BAD) {
        const imported = log.findIndex((line) => line.startsWith(`INFO Successfully imported file: ${name} (`));
        const failed = log.findIndex((line) => line.startsWith(`ERROR Failed to open file: ${name} (`));
        assert.ok(imported >= 0 && failed > imported, `${name}: ${JSON.stringify(log)}`);
      }
      assert.ok(log.includes(log.find((line) => line.startsWith('INFO Successfully imported file: good.pdf ('))));
      assert.equal(log.filter((line) => line.startsWith('ERROR')).length, BAD.length);
    }, { timeout: 20000 });
  });

  for (const name of BAD) {
    it(`Compress offers nothing to start on ${name}`, async () => {
      await app.click(await app.find('[data-tool="Compress"]'));
      await expectNothingToStartOn(app, name);
      assert.equal(await app.execute(`return document.querySelector('[data-testid=workspace]').textContent.includes('Ready to Compress');`), false);
    });
  }

  it('a document that opens is ready to compress', async () => {
    await app.pickDocument('good.pdf');
    await app.waitFor(`return document.querySelector('[data-testid=workspace]').textContent.includes('Ready to Compress');`);
    assert.equal(await app.execute(`return document.querySelector('[data-testid=document-failed]');`), null);
    assert.equal(await app.execute(`return getComputedStyle(document.querySelector('[data-testid=options-content]')).pointerEvents;`), 'auto');
  });
});
