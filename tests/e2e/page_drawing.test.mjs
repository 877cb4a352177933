// How the viewer draws its pages in the real program: CJK text in a font the
// file does not embed, canvases as sharp as the screen, the boxes over small
// print that stay on their own line at every zoom, a new text brought into
// view, every page in view drawn on a long walk, and a long list of search
// results mounted only near the view.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { makeCjkDocument, makeDocument, makeLargeDocument, makeSmallPrintDocument } from '../fixtures/viewer/make.mjs';
import { launchApp, privateDisplay, scratchFolder } from './harness.mjs';
import { pageDriver } from './pageDriver.mjs';

const CTRL = '\uE009';

/**
 * The program on a private screen for the suite it is called in, with the
 * files `makeFiles(folder)` gives imported and `tool` chosen; `env` adds to its
 * environment. The returned object holds `app` once the suite has begun.
 */
function programForSuite(makeFiles, { tool = 'Edit PDF', env = {} } = {}) {
  const held = { app: null, screen: null };
  before(async () => {
    const files = await makeFiles(scratchFolder('korvel-drawing-'));
    held.screen = await privateDisplay();
    held.app = await launchApp({ env: { DISPLAY: held.screen.display, ...env } });
    await held.app.waitUntilShown();
    await held.app.importDocuments(files);
    await held.app.click(await held.app.find(`[data-tool="${tool}"]`));
  });
  after(async () => {
    await held.app?.quit();
    held.screen?.stop();
  });
  return held;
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
  const program = programForSuite(async (folder) => [
    await makeCjkDocument(join(folder, 'cjk.pdf')),
    await makeSmallPrintDocument(join(folder, 'small.pdf')),
    // A4 is no whole number of points wide or high.
    await makeDocument(join(folder, 'a4.pdf'), 2, () => [595.28, 841.89]),
  ]);
  let app;
  let steps;
  let driver;
  before(() => {
    ({ app } = program);
    steps = viewerSteps(app);
    driver = pageDriver(app);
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

  it('shows a page as drawn, with its text boxes, only at the zoom it was drawn at', async () => {
    await steps.zoomTo('100%');
    // Every state the page shows between zooms, recorded as it changes: where the first box
    // stands as a share of the page's width while the page says it is drawn.
    await app.execute(`window.__boxShares = [];
      const record = () => {
        const page = document.querySelector('[data-page-box="1"]');
        const box = page?.querySelector('[data-overlay="0"]');
        if (page?.dataset.rendered !== 'true' || !box) return;
        const p = page.getBoundingClientRect(), b = box.getBoundingClientRect();
        __boxShares.push([document.querySelector('[data-testid=zoom-level]').textContent, (b.left - p.left) / p.width, b.width / p.width]);
      };
      window.__boxWatch = new MutationObserver(record);
      __boxWatch.observe(document.querySelector('[data-testid=document-viewer]'), { subtree: true, attributes: true, childList: true, characterData: true });
      record();`);
    for (const label of ['125%', '150%', '100%', '75%', '100%']) await steps.zoomTo(label);
    const shares = await app.execute(`__boxWatch.disconnect(); return __boxShares;`);
    const [, left, width] = shares[0];
    const off = shares.filter(([, l, w]) => Math.abs(l - left) > 0.004 || Math.abs(w - width) > 0.004);
    assert.deepEqual(off, [], `boxes at another zoom's place while the page showed as drawn (at 100 %: ${left}, ${width})`);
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
  const program = programForSuite(async (folder) => [await makeDocument(join(folder, 'three.pdf'), 3)], { env: { GDK_SCALE: '2' } });
  let app;
  before(async () => {
    ({ app } = program);
    await viewerSteps(app).open('three.pdf');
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
  const PAGES = 120;
  const program = programForSuite(async (folder) => [await makeDocument(join(folder, 'long.pdf'), PAGES)]);
  let app;
  before(async () => {
    ({ app } = program);
    await viewerSteps(app).open('long.pdf');
  });

  it('draws every page that comes into view, page after page, a sliver of one included', async () => {
    // Each step scrolls about one page down and stops with only the top 24 px of page n's box in
    // view, under page n - 1 (page boxes stand 32 px apart), then waits for page n to be mounted
    // and for every page in view to be drawn.
    for (let n = 2; n <= PAGES; n++) {
      await app.execute(`const column = document.querySelector('[data-testid=page-column]');
        const above = document.querySelector('[data-page-box="' + (arguments[0] - 1) + '"]');
        column.scrollTop += above.getBoundingClientRect().bottom + 32 - (column.getBoundingClientRect().bottom - 24);`, [n]);
      try {
        await app.waitFor(`const view = document.querySelector('[data-testid=page-column]').getBoundingClientRect();
          const shown = [...document.querySelectorAll('[data-page-box]')].filter((box) => {
            const r = box.getBoundingClientRect();
            return r.bottom > view.top && r.top < view.bottom;
          });
          return shown.some((box) => box.dataset.pageBox === String(arguments[0])) && shown.every((box) => box.dataset.rendered === 'true');`,
          { timeout: 20000, args: [n] });
      } catch (error) {
        const state = await app.execute(`return [...document.querySelectorAll('[data-page-box]')].map((b) => b.dataset.pageBox + ':' + b.dataset.rendered).join(' ');`);
        assert.fail(`at page ${n} a page in view was not drawn: ${state} (${error.message.split(':')[0]})`);
      }
    }
  });
});

describe('a walk through a large document, and a rest after it', () => {
  const PAGES = 40;
  // Large enough for a worker of its own: such a document is opened afresh once the view rests.
  const program = programForSuite(async (folder) => [await makeLargeDocument(join(folder, 'large.pdf'), PAGES, 5 << 20)]);
  let app;
  let driver;
  before(async () => {
    ({ app } = program);
    driver = pageDriver(app);
    await viewerSteps(app).open('large.pdf');
  });

  /** The look of the field that rewrites page 1's title, taken back at once. */
  async function rewrittenTitleLook() {
    await driver.doubleClick(await driver.centreOf('[data-page-box="1"] [data-overlay="0"]'));
    await app.waitFor(`return document.activeElement?.tagName === 'TEXTAREA';`);
    const look = await app.execute(`const field = document.activeElement, style = getComputedStyle(field);
      return [field.value, style.fontFamily, style.fontSize];`);
    await app.keys([CTRL, 'z']);
    await app.waitFor(`return !document.querySelector('[data-page-box="1"] textarea') && !document.querySelector('[data-cover]');`);
    return look;
  }

  it('opens the document afresh at rest without drawing the pages on screen again, and still sets rewritten text in its font', async () => {
    const before = await rewrittenTitleLook();
    assert.equal(before[0], 'Page 1');
    assert.match(before[1], /Helvetica/);
    for (let n = 2; n <= PAGES; n++) {
      // Page n - 1, drawn, leaves the view's top.
      await app.execute(`const column = document.querySelector('[data-testid=page-column]');
        const above = document.querySelector('[data-page-box="' + (arguments[0] - 1) + '"]');
        column.scrollTop += above.getBoundingClientRect().bottom - column.getBoundingClientRect().top;`, [n]);
      await app.waitFor(`return document.querySelector('[data-page-box="' + arguments[0] + '"]')?.dataset.rendered === 'true';`, { args: [n], timeout: 20000 });
    }
    await app.execute(`document.querySelector('[data-testid=page-column]').scrollTop = 0;`);
    await app.waitFor(`return document.querySelector('[data-page-box="1"]')?.dataset.rendered === 'true';`, { timeout: 20000 });
    // Every state page 1 shows until the fresh document has taken the old one's place.
    const drawn = await app.execute(`const page = document.querySelector('[data-page-box="1"]');
      window.__pageOne = [];
      const record = () => __pageOne.push(page.dataset.rendered + '/' + page.dataset.renderCount + '/' + page.querySelectorAll('[data-overlay]').length);
      window.__pageOneWatch = new MutationObserver(record);
      __pageOneWatch.observe(page, { subtree: true, attributes: true, childList: true });
      record();
      return page.dataset.renderCount;`);
    await app.waitFor(`return document.querySelector('[data-testid=document-viewer]').dataset.renewals === '1';`, { timeout: 60000 });
    const states = await app.execute(`__pageOneWatch.disconnect(); return [...new Set(__pageOne)];`);
    assert.ok(states.every((state) => state.startsWith(`true/${drawn}/`) && !state.endsWith('/0')), `page 1 went through ${states}`);
    assert.deepEqual(await rewrittenTitleLook(), before);
    // Pages beyond those on screen are drawn from the fresh document.
    await app.execute(`document.querySelector('[data-page-box="' + arguments[0] + '"]')?.scrollIntoView({ block: 'start' });
      if (!document.querySelector('[data-page-box="' + arguments[0] + '"]')) document.querySelector('[data-testid=page-column]').scrollTop = 1e9;`, [PAGES]);
    await app.waitFor(`return document.querySelector('[data-page-box="' + arguments[0] + '"]')?.dataset.rendered === 'true';`, { args: [PAGES], timeout: 20000 });
  });
});

describe('search over a long document', () => {
  const PAGES = 400;
  const program = programForSuite(async (folder) => [await makeDocument(join(folder, 'long.pdf'), PAGES)], { tool: 'Search' });
  let app;
  before(() => ({ app } = program));

  it('lists every hit, mounting only the results near the view', async () => {
    await app.waitFor(`return document.activeElement?.dataset.testid === 'search-input';`);
    // "Quarterly total (n)" on every page.
    await app.type(await app.find('[data-testid=search-input]'), 'quarterly\uE007');
    await app.waitFor(`return document.querySelector('[data-testid=search-count]') !== null;`, { timeout: 120000 });
    assert.equal(await app.execute(`return document.querySelector('[data-testid=search-count]').textContent;`), `${PAGES} Results Found`);
    const shown = () =>
      app.execute(`return [...document.querySelectorAll('[data-testid=search-results] button')].map((b) => Number(b.dataset.page));`);
    const first = await shown();
    assert.equal(first[0], 1);
    assert.ok(first.length < 100, `${first.length} of ${PAGES} results mounted`);
    // The scroll bar stands for all of them: its end shows the last.
    await app.execute(`const list = document.querySelector('[data-testid=search-results]');
      let box = list.parentElement;
      while (box && !['auto', 'scroll'].includes(getComputedStyle(box).overflowY)) box = box.parentElement;
      box.scrollTop = box.scrollHeight;`);
    await app.eventually(async () => {
      const last = await shown();
      assert.equal(last.at(-1), PAGES);
      assert.ok(last.length < 100 && last[0] > 1, `results ${last[0]} to ${last.at(-1)} mounted at the end`);
    });
    // Each result still leads to its page.
    await app.click((await app.findAll('[data-testid=search-results] button')).at(-1));
    // Says where the view stood when it did not arrive: one loaded run found no page label of the last page.
    await app.eventually(async () => {
      const view = await app.execute(`const column = document.querySelector('[data-testid=page-column]');
        return { label: document.querySelector('[data-testid=page-label]')?.textContent, top: column?.scrollTop, height: column?.scrollHeight, shown: column?.clientHeight };`);
      assert.equal(view.label, `${PAGES} Pages (Page ${PAGES})`, `the view at ${JSON.stringify(view)}`);
    });
  });
});
