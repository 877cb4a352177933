// Files rewritten by "Metadata", "Watermark" and "Encrypt" in the real program
// keep every stream's bytes exactly, the end-of-line that ends a TeX content
// stream included; "Clear All Metadata" leaves no information entry behind.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { makeStreamEndsPdf, rawStreamData, STREAM_DATA } from '../fixtures/streams/make.mjs';
import { launchApp, scratchFolder, until } from './harness.mjs';

describe('rewriting tools', () => {
  let app;
  let folder;
  const clickText = async (text, css = 'button') => app.click(await app.findByText(text, css));
  const savesSeen = () => app.hostLog().filter((entry) => entry.dialog === 'save').length;

  async function openTool(tool, ready) {
    await app.click(await app.find('[data-tool="Merge"]'));
    await app.click(await app.find(`[data-tool="${tool}"]`));
    await app.waitFor(`return document.querySelector(arguments[0]) !== null;`, { args: [ready] });
  }
  // Presses the start button with `out` queued for the save dialog and gives back the run's notices.
  async function runTool(button, out) {
    app.setDialogs({ pick: [[out]] });
    const saves = savesSeen();
    await app.waitFor(`return document.querySelector('[data-sonner-toast]') === null;`, { timeout: 10000 });
    await clickText(button);
    await until(() => savesSeen() > saves, { timeout: 10000, message: 'the save dialog was never asked for' });
    await app.waitFor(`return window.__notices.length > 0;`, { timeout: 30000 });
    return app.execute(`return window.__notices.splice(0);`);
  }
  function assertStreamsKept(out, password) {
    execFileSync('qpdf', ['--check', ...(password ? [`--password=${password}`] : []), out]);
    for (const [number, data] of Object.entries(STREAM_DATA)) assert.equal(rawStreamData(out, Number(number), password), data, `stream ${number}`);
  }

  before(async () => {
    folder = scratchFolder('korvel-rewrite-');
    const source = join(folder, 'figure.pdf');
    writeFileSync(source, makeStreamEndsPdf());
    app = await launchApp();
    await app.waitUntilShown();
    await app.recordNotices();
    await app.importDocuments([source]);
  });
  after(() => app?.quit());

  it('"Metadata" after "Clear All Metadata": every stream kept, no entry but the six empty ones and the date', async () => {
    await openTool('Metadata', '[data-testid=metadata-options]');
    await app.waitFor(`return document.querySelector('[data-testid=metadata-view] input[data-field=title]')?.value === 'Stream ends' && !document.querySelector('[data-testid=metadata-busy]');`);
    await clickText('Clear All Metadata');
    const out = join(folder, 'cleared.pdf');
    assert.deepEqual(await runTool('Save Metadata', out), ['success Metadata updated successfully!']);
    assertStreamsKept(out);
    const info = execFileSync('qpdf', ['--show-object=trailer', out], { encoding: 'utf8' });
    const infoRef = /\/Info (\d+) 0 R/.exec(info)[1];
    const entries = execFileSync('qpdf', [`--show-object=${infoRef}`, out], { encoding: 'utf8' });
    const keys = [...entries.matchAll(/\/([A-Za-z.]+)\s/g)].map((m) => m[1]).sort();
    assert.deepEqual(keys, ['Author', 'Creator', 'Keywords', 'ModDate', 'Producer', 'Subject', 'Title']);
  });

  it('"Watermark" and "Encrypt" keep every stream byte for byte', async () => {
    await openTool('Watermark', '[data-testid=watermark-options]');
    const stamped = join(folder, 'stamped.pdf');
    assert.deepEqual(await runTool('Apply Watermark', stamped), ['success Watermark applied successfully!']);
    assertStreamsKept(stamped);

    await openTool('Encrypt', '[data-testid=encrypt-options]');
    await app.type(await app.find('input[placeholder="Require to open PDF (optional)"]'), 'open-me');
    const locked = join(folder, 'locked.pdf');
    const notices = await runTool('Encrypt & Save', locked);
    assert.equal(notices.length, 1);
    assert.match(notices[0], /^success /);
    assertStreamsKept(locked, 'open-me');
  });
});
