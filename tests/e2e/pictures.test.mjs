// Pages PDF.js draws with its WebAssembly modules, in the real program:
// JPEG 2000, CCITT Group 4 and JBIG2 pictures and a colour of an ICC profile,
// drawn by the viewer on the page's thread and by batch Render in an engine
// worker, each judged against poppler's drawing of the same page and against
// what the page shows without the decoder (no picture, the alternate colour).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { HEIGHT, makePicturePdf, WIDTH } from '../fixtures/pictures/make.mjs';
import { launchApp, scratchFolder } from './harness.mjs';
import { apart } from './imageCompare.mjs';

// What each page shows without its decoder.
const WITHOUT = { jpx: 'white', ccitt: 'white', jbig2: 'white', icc: 'rgb(128,77,51)' };
const KINDS = Object.keys(WITHOUT);

describe('pictures decoded with WebAssembly', () => {
  let app;
  let folder;
  const poppler = (kind) => join(folder, `poppler-${kind}.png`);
  const without = (kind) => join(folder, `without-${kind}.png`);
  // Drawn as poppler draws it (which smooths the edges of bilevel pictures a
  // little), and told apart from the page without its decoder.
  function assertDrawn(path, kind) {
    const drawn = apart(path, poppler(kind));
    const undecoded = apart(without(kind), poppler(kind));
    assert.ok(drawn < 0.04, `${kind}: ${drawn} apart from poppler's drawing`);
    assert.ok(undecoded > 0.06, `${kind}: the page without its decoder is only ${undecoded} apart from poppler's drawing`);
  }

  before(async () => {
    folder = scratchFolder('korvel-pictures-');
    for (const kind of KINDS) {
      const path = await makePicturePdf(join(folder, `${kind}.pdf`), kind);
      execFileSync('pdftoppm', ['-r', '72', '-png', '-singlefile', path, join(folder, `poppler-${kind}`)]);
      execFileSync('convert', ['-size', `${WIDTH}x${HEIGHT}`, `xc:${WITHOUT[kind]}`, without(kind)]);
    }
    app = await launchApp();
    await app.waitUntilShown();
    await app.importDocuments(KINDS.map((kind) => join(folder, `${kind}.pdf`)));
  });
  after(() => app?.quit());

  for (const kind of KINDS) {
    it(`the viewer draws the ${kind} page`, async () => {
      await app.pickDocument(`${kind}.pdf`);
      await app.waitFor(`return document.querySelector('[data-testid=document-viewer]')?.dataset.history !== undefined &&
        document.querySelector('[data-page-box="1"][data-rendered=true] canvas') !== null;`);
      const [width, height, png] = await app.execute(`const canvas = document.querySelector('[data-page-box="1"] canvas');
        return [canvas.width, canvas.height, canvas.toDataURL('image/png').split(',')[1]];`);
      assert.deepEqual([width, height], [WIDTH, HEIGHT]);
      const path = join(folder, `viewer-${kind}.png`);
      writeFileSync(path, Buffer.from(png, 'base64'));
      assertDrawn(path, kind);
    });
  }

  it('batch Render draws each page in its worker at 72 DPI', async () => {
    const messages = () => app.hostLog().filter((entry) => entry.dialog === 'message');
    await app.click(await app.find('[data-tool="Batch Process"]'));
    await app.waitFor(`return document.querySelector('[data-testid=batch-options]') !== null;`);
    app.setDialogs({ pick: [KINDS.map((kind) => join(folder, `${kind}.pdf`))] });
    await app.clickText('Add PDFs', 'button');
    await app.waitFor(`return document.querySelectorAll('[data-testid=batch-files] li').length === arguments[0];`, { args: [KINDS.length] });
    await app.click(await app.find('[data-action=Render]'));
    await app.clickText('72 (Web)', 'button');
    const out = scratchFolder('korvel-pictures-render-');
    const before = messages().length;
    app.setDialogs({ pick: [[out]] });
    await app.click(await app.find('[data-testid=batch-options] > button'));
    await app.eventually(() => assert.ok(messages().length > before), { timeout: 60000 });
    assert.equal(messages().at(-1).message, `Batch process completed! ${KINDS.length} files succeeded, 0 failed.`);
    assert.deepEqual(readdirSync(out).sort(), KINDS.map((kind) => `${kind}_page1.png`).sort());
    for (const kind of KINDS) assertDrawn(join(out, `${kind}_page1.png`), kind);
  });
});
