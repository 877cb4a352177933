// How the viewer draws its pages in the real program: CJK text in a font the
// file does not embed, canvases as sharp as the screen, the boxes over small
// print that stay on their own line at every zoom, a new text brought into
// view, and every page in view drawn on a long walk.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { makeCjkDocument, makeDocument, makeSmallPrintDocument } from '../fixtures/viewer/make.mjs';
import { launchApp, privateDisplay, scratchFolder } from './harness.mjs';
import { pageDriver } from './pageDriver.mjs';

const CTRL = '\uE009';

/** The program on a private screen with `files` imported; `env` adds to its environment. */
async function programWith(files, env = {}) {
  const screen = await privateDisplay();
  const app = await launchApp({ env: { DISPLAY: screen.display, ...env } });
  await app.waitUntilShown();
  await app.importDocuments(files);
  return { app, screen };
}

function viewerSteps(app) {
  const steps = {
    zoomText: () => app.execute(`return document.querySelector('[data-testid=zoom-level]').textContent;`),
    /** Zooms to `label` and waits for page 1, `pageWidth` points wide, to be drawn with its boxes at that zoom. */
    async zoomTo(label, pageWidth = 612) {
      for (let i = 0; (await steps.zoomText()) !== label; i++) {
        assert.ok(i < 12, `zoom never reached ${label}`);
        const now = parseInt(await steps.zoomText(), 10);
        await app.keys([CTRL, now < parseInt(label, 10) ? '=' : '-']);
      }
      await app.waitFor(`const box = document.querySelector('[data-page-box="1"]');
        return box.dataset.rendered === 'true' && Math.abs(box.getBoundingClientRect().width / arguments[0] - arguments[1]) < 1 &&
          box.querySelectorAll('[data-overlay]').length > 0;`, { args: [parseInt(label, 10) / 100, pageWidth], timeout: 30000 });
    },
    async open(name) {
      await app.pickDocument(name);
      await app.waitFor(`return document.querySelector('[data-testid=document-picker]')?.textContent.includes(arguments[0]) &&
        document.querySelector('[data-page-box="1"][data-rendered=true] [data-overlay]') !== null;`, { args: [name], timeout: 30000 });
    },
    send: (name, detail) => app.execute(`document.dispatchEvent(new CustomEvent(arguments[0], { detail: arguments[1] }));`, [name, detail]),
    /** Box of an element in page-box pixels: [left, top, width, height]. */
    boxOnPage: (css) =>
      app.execute(`const el = document.querySelector(arguments[0]);
        if (!el) return null;
        const r = el.getBoundingClientRect(), page = el.closest('[data-page-box]').getBoundingClientRect();
        return [r.left - page.left, r.top - page.top, r.width, r.height];`, [css]),
  };
  return steps;
}

describe('drawn pages', () => {
  let app;
  let screen;
  let steps;
  let driver;
  before(async () => {
    const folder = scratchFolder('korvel-drawing-');
    const files = [
      await makeCjkDocument(join(folder, 'cjk.pdf')),
      await makeSmallPrintDocument(join(folder, 'small.pdf')),
      // A4 is no whole number of points wide or high.
      await makeDocument(join(folder, 'a4.pdf'), 2, () => [595.28, 841.89]),
    ];
    ({ app, screen } = await programWith(files));
    steps = viewerSteps(app);
    driver = pageDriver(app);
    await app.click(await app.find('[data-tool="Edit PDF"]'));
  });
  after(async () => {
    await app?.quit();
    screen?.stop();
  });

  it('draws CJK text set in a font the file does not embed, and finds it', async () => {
    await steps.open('cjk.pdf');
    // "中文" in 36 pt at (72, 600) of a 792 pt page: the glyphs fill 72 to 144 across, 156 to 198 down.
    const inked = await app.execute(`const canvas = document.querySelector('[data-page-box="1"] canvas');
      const { data } = canvas.getContext('2d').getImageData(72, 150, 80, 50);
      let dark = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] < 384) dark++;
      return dark;`);
    assert.ok(inked > 100, `${inked} dark pixels where the CJK words stand`);
    steps.send('update-search-query', { query: '中文', matchCase: false, wholeWord: false });
    await app.waitFor(`return document.querySelectorAll('[data-page-box="1"] [data-highlight]').length === 1;`);
    steps.send('update-search-query', { query: '', matchCase: false, wholeWord: false });
  });

  it('gives each canvas the layout size of its backing pixels at every zoom', async () => {
    await steps.open('a4.pdf');
    for (const label of ['100%', '125%', '175%', '200%', '100%']) {
      await steps.zoomTo(label, 595.28);
      const [backing, shown] = await app.execute(`const canvas = document.querySelector('[data-page-box="1"] canvas');
        const r = canvas.getBoundingClientRect();
        return [[canvas.width, canvas.height], [r.width, r.height]];`);
      const zoom = parseInt(label, 10) / 100;
      assert.deepEqual(backing, [Math.floor(595.28 * zoom), Math.floor(841.89 * zoom)], label);
      assert.ok(Math.abs(shown[0] - backing[0]) < 0.01 && Math.abs(shown[1] - backing[1]) < 0.01, `${label}: ${backing} drawn in ${shown}`);
    }
  });

  it('keeps the boxes, covers and rewritten text of small print on their own line at every zoom', async () => {
    await steps.open('small.pdf');
    for (const label of ['50%', '100%', '200%']) {
      await steps.zoomTo(label);
      const zoom = parseInt(label, 10) / 100;
      const upper = await steps.boxOnPage('[data-page-box="1"] [data-overlay="0"]');
      const lower = await steps.boxOnPage('[data-page-box="1"] [data-overlay="1"]');
      assert.ok(upper[1] + upper[3] <= lower[1] + 0.5, `${label}: the first line's box ${upper} reaches the second's ${lower}`);
      // A 10 pt line is no more than 12 pt high, whatever the zoom.
      assert.ok(upper[3] / zoom <= 12 && upper[3] / zoom >= 8, `${label}: box ${upper[3] / zoom} pt high`);

      // A double-click in the middle of the first line rewrites that line, at its own size.
      await driver.doubleClick(await driver.centreOf('[data-page-box="1"] [data-overlay="0"]'));
      await app.waitFor(`return document.activeElement?.tagName === 'TEXTAREA';`);
      const [value, size] = await app.execute(`const field = document.activeElement;
        return [field.value, parseFloat(getComputedStyle(field).fontSize)];`);
      assert.equal(value, 'First line of small print here', label);
      assert.ok(Math.abs(size / zoom - 10) < 0.25, `${label}: the rewritten text is ${size / zoom} pt`);
      const cover = await steps.boxOnPage('[data-page-box="1"] [data-cover="0"]');
      assert.ok(cover[1] + cover[3] <= lower[1] + 0.5, `${label}: the cover ${cover} reaches the second line ${lower}`);
      // The edit and its cover go back together.
      await app.keys([CTRL, 'z']);
      await app.waitFor(`return !document.querySelector('[data-page-box="1"] textarea') && !document.querySelector('[data-cover]');`);
    }
  });

  it('takes the colour of a rewritten run from the run itself', async () => {
    await steps.zoomTo('100%');
    for (const [id, isRight] of [
      [2, ([r, g, b]) => r > 150 && g < 80 && b < 80],
      [4, ([r, g, b]) => g > 100 && r < 80 && b < 80],
    ]) {
      await driver.doubleClick(await driver.centreOf(`[data-page-box="1"] [data-overlay="${id}"]`));
      await app.waitFor(`return document.activeElement?.tagName === 'TEXTAREA';`);
      await app.eventually(async () => {
        const color = await app.execute(`return getComputedStyle(document.activeElement).color.match(/\\d+/g).map(Number);`);
        assert.ok(isRight(color), `run ${id} rewritten in rgb(${color})`);
      });
      await app.keys([CTRL, 'z']);
      await app.waitFor(`return !document.querySelector('[data-page-box="1"] textarea');`);
    }
  });

  it('brings the new text of "+ Add Text" into view at 200%', async () => {
    await steps.zoomTo('200%');
    await app.click(await app.findByText('+ Add Text', 'button'));
    await app.waitFor(`return document.activeElement?.tagName === 'TEXTAREA';`);
    await app.eventually(async () => {
      const [field, view] = await app.execute(`const f = document.activeElement.getBoundingClientRect();
        const v = document.querySelector('[data-testid=page-column]').getBoundingClientRect();
        return [[f.left, f.top, f.right, f.bottom], [v.left, v.top, v.right, v.bottom]];`);
      assert.ok(field[0] >= view[0] && field[1] >= view[1] && field[2] <= view[2] && field[3] <= view[3], `field ${field} in view ${view}`);
    });
    await app.keys([CTRL, 'z']);
    await app.waitFor(`return !document.querySelector('[data-page-box="1"] textarea');`);
    await steps.zoomTo('100%');
  });
});

describe('drawn pages on a screen of two device pixels per layout pixel', () => {
  let app;
  let screen;
  before(async () => {
    const folder = scratchFolder('korvel-dense-');
    ({ app, screen } = await programWith([await makeDocument(join(folder, 'three.pdf'), 3)], { GDK_SCALE: '2' }));
    await app.click(await app.find('[data-tool="Edit PDF"]'));
    await viewerSteps(app).open('three.pdf');
  });
  after(async () => {
    await app?.quit();
    screen?.stop();
  });

  it('draws the page at the screen\'s pixel density in a box of its layout size', async () => {
    const [ratio, backing, shown] = await app.execute(`const canvas = document.querySelector('[data-page-box="1"] canvas');
      const r = canvas.getBoundingClientRect();
      return [window.devicePixelRatio, [canvas.width, canvas.height], [r.width, r.height]];`);
    assert.equal(ratio, 2);
    assert.deepEqual(backing, [1224, 1584]);
    assert.deepEqual(shown, [612, 792]);
  });
});

describe('a long walk through the pages', () => {
  let app;
  let screen;
  const PAGES = 120;
  before(async () => {
    const folder = scratchFolder('korvel-walk-');
    ({ app, screen } = await programWith([await makeDocument(join(folder, 'long.pdf'), PAGES)]));
    await app.click(await app.find('[data-tool="Edit PDF"]'));
    await viewerSteps(app).open('long.pdf');
  });
  after(async () => {
    await app?.quit();
    screen?.stop();
  });

  it('draws every page that comes into view, page after page', async () => {
    // Each step scrolls one page down, as the Page Down key would, then waits for the pages in view.
    for (let n = 2; n <= PAGES; n++) {
      await app.execute(`const column = document.querySelector('[data-testid=page-column]');
        const page = document.getElementById('pdf-page-' + arguments[0]);
        column.scrollTop += page.getBoundingClientRect().top - column.getBoundingClientRect().top;`, [n]);
      try {
        await app.waitFor(`const view = document.querySelector('[data-testid=page-column]').getBoundingClientRect();
          const shown = [...document.querySelectorAll('[data-page-box]')].filter((box) => {
            const r = box.getBoundingClientRect();
            return r.bottom > view.top && r.top < view.bottom;
          });
          return shown.length > 0 && shown.every((box) => box.dataset.rendered === 'true');`, { timeout: 20000 });
      } catch {
        const state = await app.execute(`return [...document.querySelectorAll('[data-page-box]')].map((b) => b.dataset.pageBox + ':' + b.dataset.rendered).join(' ');`);
        assert.fail(`at page ${n} a page in view was not drawn: ${state}`);
      }
    }
  });
});
