// The Watermark tool with texts the standard fonts cannot encode: drawn in an
// embedded subset of a bundled Unicode font, found by poppler on every page,
// and a character that no bundled font has refused by name, nothing written.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { launchApp, scratchFolder } from './harness.mjs';

async function makeSource(folder) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (const line of ['First page', 'Second page']) doc.addPage([595.28, 841.89]).drawText(line, { x: 50, y: 780, size: 14, font });
  const path = join(folder, 'Letter.pdf');
  writeFileSync(path, await doc.save());
  return path;
}

/** The embedded CID fonts pdffonts lists, by name without their tag, with their "emb" column. */
const cidFonts = (path) =>
  execFileSync('pdffonts', [path], { encoding: 'utf8' })
    .split('\n')
    .filter((line) => /CID TrueType/.test(line))
    .map((line) => [line.split(/\s+/)[0].replace(/-\d+$/, ''), line.split(/\s+/)[4]]);

describe('watermark texts outside the standard fonts', () => {
  let app;
  let folder;

  before(async () => {
    folder = scratchFolder('korvel-watermark-fonts-');
    const source = await makeSource(folder);
    app = await launchApp();
    await app.waitUntilShown();
    await app.recordNotices();
    await app.importDocuments([source]);
    await app.click(await app.find('[data-tool="Watermark"]'));
    await app.waitFor(`return document.querySelector('[data-testid=watermark-preview] [data-rendered=true]') !== null;`, { timeout: 20000 });
  });
  after(() => app?.quit());

  /** Types `text` as the watermark and applies it, saving to `out`; the notices of the run. */
  async function apply(text, out) {
    const field = await app.find('[data-testid=watermark-text]');
    await app.clear(field);
    await app.type(field, text);
    await app.waitFor(`return document.querySelector('[data-testid=watermark-layer]')?.textContent === arguments[0];`, { args: [text] });
    app.setDialogs({ pick: [[out]] });
    await app.clickText('Apply Watermark', 'button');
    await app.waitFor(`return window.__notices.length > 0;`, { timeout: 60000 });
    return app.execute(`return window.__notices.splice(0);`);
  }

  for (const [text, fonts] of [
    ['Черновик', [['DejaVuSans', 'yes']]],
    ['草稿', [['DroidSansFallback', 'yes']]],
  ]) {
    it(`writes "${text}" on every page in an embedded subset of ${fonts.map(([name]) => name)}`, async () => {
      const out = join(folder, `${text}.pdf`);
      assert.deepEqual(await apply(text, out), ['success Watermark applied successfully!']);
      execFileSync('qpdf', ['--check', out]);
      // Poppler reads the slanted line glyph by glyph.
      const pages = execFileSync('pdftotext', ['-raw', out, '-'], { encoding: 'utf8' }).split('\f').slice(0, -1);
      assert.deepEqual(pages.map((page) => page.replace(/\s+/g, '').includes(text)), [true, true]);
      assert.deepEqual(cidFonts(out), fonts);
    });
  }

  it('refuses a character that no bundled font has, naming it, and writes nothing', async () => {
    const out = join(folder, 'refused.pdf');
    // A rare dash (WebDriver keeps private-use characters for its keys).
    assert.deepEqual(await apply('Entwurf ⸻', out), [
      'error Failed to apply watermark: the text has the character "⸻" (U+2E3B), which none of the program\'s fonts can draw.',
    ]);
    assert.equal(existsSync(out), false);
  });
});
