// The Merge tool in the real program: the queue is the document list, files
// are added once, rows are reordered by dragging, and a merge becomes the
// active document of "Edit PDF"; a source gone from the disk fails the merge.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { statSync, unlinkSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { launchApp, scratchFolder } from './harness.mjs';

async function makePdf(path, pages) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= pages; n++) doc.addPage([300, 400]).drawText(`${basename(path)} page ${n}`, { x: 30, y: 200, size: 12, font });
  writeFileSync(path, await doc.save());
  return path;
}

const outline = (file) =>
  JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=outlines', file], { encoding: 'utf8' })).outlines.map((item) => [
    item.title,
    item.destpageposfrom1,
  ]);

describe('Merge tool', () => {
  let app;
  let folder;
  let files;
  const rowNames = () =>
    app.execute(`return [...document.querySelectorAll('[data-testid=merge-item]')].map((row) => row.querySelector('[title]').textContent);`);
  const clickText = async (text, css) => app.click(await app.findByText(text, css));
  const toolIs = (tool) => app.waitFor(`return document.querySelector(arguments[0])?.getAttribute('aria-pressed') === 'true';`, { args: [`[data-tool="${tool}"]`] });
  const logged = () => app.execute(`return window.__log.splice(0);`);
  async function waitUntil(test, failure) {
    for (let i = 0; !test(); i++) {
      assert.ok(i < 200, failure);
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  const dialogsSeen = (kind) => app.hostLog().filter((entry) => entry.dialog === kind);

  before(async () => {
    folder = scratchFolder('korvel-merge-');
    files = {
      a: await makePdf(join(folder, 'a.pdf'), 3),
      b: await makePdf(join(folder, 'b.pdf'), 2),
      c: await makePdf(join(folder, 'c.pdf'), 1),
    };
    app = await launchApp();
    await app.waitUntilShown();
    await app.execute(`window.__log = []; window.addEventListener('app-log', (e) => __log.push(e.detail.level + ' ' + e.detail.message));`);
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [[files.a, files.b]] });
    await clickText('Import File', 'button');
    await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === 2;`);
    await clickText('Done', 'button');
    await app.click(await app.find('[data-tool="Merge"]'));
    await app.waitFor(`return document.querySelector('[data-testid=merge-view]') !== null;`);
    await logged();
  });
  after(() => app?.quit());

  it('shows the imported documents and adds a picked file only when it is not listed yet', async () => {
    assert.deepEqual(await rowNames(), ['a.pdf', 'b.pdf']);
    app.setDialogs({ pick: [[files.a, files.c]] });
    await clickText('Browse Files', 'button');
    await app.waitFor(`return document.querySelectorAll('[data-testid=merge-item]').length === 3;`);
    assert.deepEqual(await rowNames(), ['a.pdf', 'b.pdf', 'c.pdf']);
    const [picker] = dialogsSeen('open').slice(-1);
    assert.deepEqual([picker.multiple, picker.filters, picker.title], [true, [{ name: 'PDF', extensions: ['pdf'] }], '']);
    const row = await app.execute(`return [...document.querySelectorAll('[data-testid=merge-item]')][2].textContent;`);
    // The host's size text, as the imported rows show it: a file this small counts in bytes.
    assert.equal(row, `3c.pdf${statSync(files.c).size} B`);

    // The remove button shows while the pointer is over the row.
    const [x, y] = await app.execute(
      `const box = document.querySelectorAll('[data-testid=merge-item]')[2].getBoundingClientRect();
       return [Math.round(box.left + 20), Math.round(box.top + box.height / 2)];`,
    );
    await app.actions([{ type: 'pointer', id: 'mouse', actions: [{ type: 'pointerMove', origin: 'viewport', x, y }] }]);
    await app.click(await app.find('[data-testid=merge-item]:nth-child(3) button[title=Remove]'));
    await app.waitFor(`return document.querySelectorAll('[data-testid=merge-item]').length === 2;`);
    assert.deepEqual(await rowNames(), ['a.pdf', 'b.pdf']);
  });

  it('moves a dragged row onto the row it is dropped on, in list and grid mode alike', async () => {
    const drag = (from, to) =>
      app.execute(
        `const [from, to] = arguments;
         const items = () => [...document.querySelectorAll('[data-testid=merge-item]')];
         const data = new DataTransfer();
         const fire = (type, el) => el.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
         fire('dragstart', items()[from]);
         fire('dragover', items()[to]);
         fire('drop', items()[to]);
         fire('dragend', items()[from]);`,
        [from, to],
      );
    await drag(0, 1);
    await app.waitFor(`return document.querySelector('[data-testid=merge-item] [title]').textContent === 'b.pdf';`);
    assert.deepEqual(await rowNames(), ['b.pdf', 'a.pdf']);
    await clickText('Grid', 'button');
    await app.waitFor(`return document.querySelector('[data-testid=merge-grid]') !== null;`);
    await drag(1, 0);
    await app.waitFor(`return document.querySelector('[data-testid=merge-item] [title]').textContent === 'a.pdf';`);
    await drag(0, 1);
    await app.waitFor(`return document.querySelector('[data-testid=merge-item] [title]').textContent === 'b.pdf';`);
    assert.deepEqual(await rowNames(), ['b.pdf', 'a.pdf']);
    assert.equal(await app.execute(`return document.querySelectorAll('[data-testid=merge-item].opacity-50').length;`), 0);
    await clickText('List', 'button');
  });

  it('merges the list into a new document that becomes the active document of "Edit PDF"', async () => {
    await app.execute(`window.__requests = []; document.addEventListener('start-merge', (e) => __requests.push(e.detail));`);
    await clickText('Add blank pages (even padding)', 'label');
    await clickText('Start Merge', 'button');
    await toolIs('Edit PDF');
    assert.deepEqual(await app.execute(`return window.__requests;`), [
      { addBookmarks: true, addBlankPages: true, discardOriginals: false, normalizeSize: 'Original Sizes (No change)' },
    ]);
    assert.equal(await app.execute(`return document.querySelector('[data-testid=document-picker]').textContent;`), 'Merged Document.pdf');
    const lines = await logged();
    assert.equal(lines.length, 1);
    const written = /^INFO Successfully merged 2 PDFs into: (.+)$/.exec(lines[0])?.[1];
    assert.ok(written, lines[0]);
    assert.match(basename(written), /^merged_\d{13}\.pdf$/);
    execFileSync('qpdf', ['--check', written]);
    // b (2 pages), then a (3 pages and a blank one).
    assert.match(execFileSync('pdfinfo', [written], { encoding: 'utf8' }), /Pages:\s+6\n/);
    const objects = execFileSync('qpdf', ['--json=2', '--json-key=qpdf', written], { encoding: 'utf8' });
    assert.equal(objects.match(/"\/Type": "\/Page"/g).length, 6);
    assert.deepEqual(outline(written), [['b.pdf', 1], ['a.pdf', 3]]);
  });

  it('fails as a whole when a source has gone from the disk, and leaves the list as it was', async () => {
    await app.click(await app.find('[data-tool="Merge"]'));
    assert.deepEqual(await rowNames(), ['b.pdf', 'a.pdf', 'Merged Document.pdf']);
    unlinkSync(files.a);
    const shown = dialogsSeen('message').length;
    await clickText('Start Merge', 'button');
    await waitUntil(() => dialogsSeen('message').length > shown, 'no message box was shown');
    assert.match(dialogsSeen('message').at(-1).message, /^Failed to merge PDFs: "a\.pdf" could not be read: .+\.$/);
    await app.waitFor(`return document.querySelector('[data-testid=merge-busy]') === null;`);
    assert.deepEqual(await rowNames(), ['b.pdf', 'a.pdf', 'Merged Document.pdf']);
    assert.equal(await app.execute(`return document.querySelector('[data-tool="Merge"]').getAttribute('aria-pressed');`), 'true');
    const [line, ...rest] = await logged();
    assert.match(line, /^ERROR Failed to merge PDFs: "a\.pdf" could not be read: .+\.$/);
    assert.deepEqual(rest, []);
  });
});
