// The watermark lands on the written page where the preview shows it: the
// stamp's bounding box in the preview (a screenshot of the preview box) and in
// the file (drawn by poppler at the same width) agree within 2 % of the page,
// on a plain, a cropped, a landscape and a turned page, for text and images.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PDFDocument, rgb } from 'pdf-lib';
import { launchApp, privateDisplay, scratchFolder } from './harness.mjs';

// Page sizes as shown: A4, A4 cropped, landscape, A4 turned a quarter by qpdf.
const SHOWN = [
  [595.28, 841.89],
  [400, 550],
  [842, 595],
  [841.89, 595.28],
];

async function makeFixtures(folder) {
  const doc = await PDFDocument.create();
  doc.addPage([595.28, 841.89]);
  doc.addPage([595.28, 841.89]).setCropBox(100, 150, 400, 550);
  doc.addPage([842, 595]);
  doc.addPage([595.28, 841.89]);
  const flat = join(folder, 'flat.pdf');
  writeFileSync(flat, await doc.save());
  const pages = join(folder, 'Pages.pdf');
  execFileSync('qpdf', ['--rotate=+90:4', '--', flat, pages]);
  // A red picture of 120 by 60 pixels.
  const picture = await PDFDocument.create();
  picture.addPage([120, 60]).drawRectangle({ x: 0, y: 0, width: 120, height: 60, color: rgb(1, 0, 0) });
  writeFileSync(join(folder, 'picture.pdf'), await picture.save());
  execFileSync('pdftoppm', ['-r', '72', '-png', '-singlefile', join(folder, 'picture.pdf'), join(folder, 'logo')]);
  return { pages, logo: join(folder, 'logo.png') };
}

/** The box of the stamp's reddish pixels in a picture (or an ImageMagick crop of one), as shares of its size. */
function redBox(picture) {
  const size = execFileSync('convert', [picture, '-format', '%w %h', 'info:'], { encoding: 'utf8' }).split(' ').map(Number);
  const [width, height] = size;
  const data = execFileSync('convert', [picture, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 28 });
  let [left, top, right, bottom] = [width, height, -1, -1];
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = 3 * (y * width + x);
      if (data[i] > 150 && data[i] - data[i + 1] > 40) {
        left = Math.min(left, x);
        right = Math.max(right, x + 1);
        top = Math.min(top, y);
        bottom = Math.max(bottom, y + 1);
      }
    }
  }
  assert.ok(right > left, `no stamp in ${picture}`);
  return { left: left / width, top: top / height, right: right / width, bottom: bottom / height };
}

async function choosePicture(app, files, position) {
  await app.clickText('Image', 'button');
  app.setDialogs({ pick: [files.logo] });
  await app.clickText('Upload Image', 'button');
  await app.waitFor(`return document.querySelector('[data-testid=watermark-layer] img[alt=Watermark]')?.complete === true;`);
  await app.click(await app.find(`button[aria-label="Position ${position}"]`));
}

const CASES = [
  ['the initial "CONFIDENTIAL" at the centre', async () => {}],
  ['"Entwurf – Größe" at position 0, level', async (app) => {
    const field = await app.find('[data-testid=watermark-text]');
    await app.clear(field);
    await app.type(field, 'Entwurf – Größe');
    await app.click(await app.find('button[aria-label="Position 0"]'));
  }],
  // Drawn in the bundled fonts, the baseline still set by the chosen font.
  ...['Черновик', '草稿'].map((text) => [`"${text}" at the centre`, async (app) => {
    const field = await app.find('[data-testid=watermark-text]');
    await app.clear(field);
    await app.type(field, text);
  }]),
  ['the picture at position 2', (app, files) => choosePicture(app, files, 2)],
  ['the picture at position 6', (app, files) => choosePicture(app, files, 6)],
];

describe('watermark placement', () => {
  let app;
  let screen;
  let folder;
  let files;

  // The stamp's box over the picture of page `n` in the preview, once that picture has the page's shape: the same in three screenshots running.
  async function previewBox(n, name) {
    const [w, h] = SHOWN[n - 1];
    const area = () =>
      app.waitFor(
        `const box = document.querySelector('[data-testid=watermark-preview]');
         if (!box?.querySelector('[data-page-number="' + arguments[0] + '"][data-rendered=true]')) return null;
         const r = box.querySelector('[data-testid=watermark-page-area]').getBoundingClientRect();
         return Math.abs(r.height / r.width - arguments[1]) < 0.01 ? r.toJSON() : null;`,
        { args: [n, h / w], timeout: 20000 },
      );
    // The page's area is measured again for each screenshot: on a busy machine
    // the layout can still move after the first look.
    // The pointer rests on the page, as a user's would: a hover look on the
    // page's picture must not show up as part of the stamp.
    const first = await area();
    const at = { x: Math.round(first.left + first.width / 2), y: Math.round(first.top + first.height / 2) };
    await app.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', ...at, origin: 'viewport' }] }]);
    const seen = [];
    for (let i = 0; ; i++) {
      const rect = await area();
      const shot = join(folder, `${name}-preview-${n}.png`);
      await app.screenshot(shot);
      const box = redBox(`${shot}[${Math.round(rect.width)}x${Math.round(rect.height)}+${Math.round(rect.left)}+${Math.round(rect.top)}]`);
      seen.push(JSON.stringify([rect.left, rect.top, rect.width, rect.height, box]));
      if (seen.length >= 3 && seen.slice(-3).every((s) => s === seen.at(-1))) return box;
      assert.ok(i < 30, 'the preview never settled');
    }
  }

  before(async () => {
    folder = scratchFolder('korvel-watermark-place-');
    files = await makeFixtures(folder);
    // The preview is read off the screen: no other test's window may cover it.
    screen = await privateDisplay();
    app = await launchApp({ env: { DISPLAY: screen.display } });
    await app.waitUntilShown();
    await app.recordNotices();
    await app.importDocuments([files.pages]);
  });
  after(async () => {
    await app?.quit();
    screen?.stop();
  });

  for (const [index, [name, setUp]] of CASES.entries()) {
    it(`writes ${name} where the preview shows it on every kind of page`, async () => {
      await app.click(await app.find('[data-tool="Merge"]'));
      await app.click(await app.find('[data-tool="Watermark"]'));
      await app.waitFor(`return document.querySelector('[data-testid=watermark-preview] [data-rendered=true]') !== null;`, { timeout: 20000 });
      // At half size the tallest page fits the window.
      for (let i = 0; i < 5; i++) await app.click(await app.find('button[aria-label="Zoom out"]'));
      await setUp(app, files);
      const shown = [];
      for (let n = 1; n <= SHOWN.length; n++) {
        if (n > 1) await app.click(await app.find('button[aria-label="Next page"]'));
        shown.push(await previewBox(n, `case${index}`));
      }
      const out = join(folder, `case${index}.pdf`);
      app.setDialogs({ pick: [[out]] });
      await app.waitFor(`return document.querySelector('[data-sonner-toast]') === null;`, { timeout: 10000 });
      await app.clickText('Apply Watermark', 'button');
      await app.waitFor(`return window.__notices.length > 0;`, { timeout: 30000 });
      assert.deepEqual(await app.execute(`return window.__notices.splice(0);`), ['success Watermark applied successfully!']);
      for (let n = 1; n <= SHOWN.length; n++) {
        const drawn = join(folder, `case${index}-file-${n}`);
        execFileSync('pdftoppm', ['-cropbox', '-f', `${n}`, '-l', `${n}`, '-scale-to-x', '400', '-scale-to-y', '-1', '-png', '-singlefile', out, drawn]);
        const written = redBox(`${drawn}.png`);
        for (const edge of ['left', 'top', 'right', 'bottom']) {
          assert.ok(Math.abs(written[edge] - shown[n - 1][edge]) < 0.02, `page ${n} ${edge}: preview ${shown[n - 1][edge].toFixed(3)}, file ${written[edge].toFixed(3)}`);
        }
      }
    });
  }
});
