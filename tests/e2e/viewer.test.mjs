// The document viewer in the real program: lazy page rendering, zoom by keys,
// buttons and wheel, search marks, scrolling to a page, undo and redo of an
// edit, switching documents and the error view of a damaged file.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { makeDocument, makeLargeDocument } from '../fixtures/viewer/make.mjs';
import { launchApp, privateDisplay, scratchFolder } from './harness.mjs';
import { expectNothingToStartOn } from './unopened.mjs';

const CTRL = '\uE009';
const SHIFT = '\uE008';
// How W3C WebDriver names an element in actions.
const element = (id) => ({ 'element-6066-11e4-a52e-4f735466cecf': id });

describe('document viewer', () => {
  let app;
  let folder;
  // Its own X server: the Ctrl+wheel test sends real pointer input with xdotool.
  let screen;
  const xdotool = (...args) => execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: screen.display } });
  before(async () => {
    screen = await privateDisplay();
    folder = scratchFolder('korvel-viewer-');
    await makeDocument(join(folder, 'ten.pdf'), 10);
    await makeDocument(join(folder, 'three.pdf'), 3);
    // Past the size from which a file is opened in a worker of its own.
    await makeLargeDocument(join(folder, 'large.pdf'), 2, 5 << 20);
    // Every third page lies on its side: a layout that takes all pages as one height goes wrong.
    await makeDocument(join(folder, 'mixed.pdf'), 60, (n) => (n % 3 === 0 ? [792, 612] : [612, 792]));
    // Looks like a PDF to the importer, but is no document.
    writeFileSync(join(folder, 'broken.pdf'), '%PDF-1.7\n1 0 obj\n<< /Type /Catalog /Pages 9 0 R >>\nthis is not a PDF body\n');
    app = await launchApp({ env: { DISPLAY: screen.display } });
    await app.waitUntilShown();
    app.setDialogs({ pick: [['ten.pdf', 'three.pdf', 'broken.pdf', 'mixed.pdf', 'large.pdf'].map((name) => join(folder, name))] });
    await app.click(await app.findByText('Import', 'header button'));
    await app.click(await app.findByText('Import File', 'button'));
    await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === 5;`);
    await app.click(await app.findByText('Done', 'button'));
    await pickDocument('ten.pdf');
    await app.waitFor(`return document.querySelector('[data-page-box="1"][data-rendered=true]') !== null;`);
  });
  after(async () => {
    await app?.quit();
    screen?.stop();
  });

  const text = (css) => app.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [css]);
  // [page, rendered, completed renders, css width] of every page box.
  const pages = () =>
    app.execute(`return [...document.querySelectorAll('[data-page-box]')].map((box) =>
      [Number(box.dataset.pageBox), box.dataset.rendered === 'true', Number(box.dataset.renderCount), box.getBoundingClientRect().width]);`);
  const renderedPages = async () => (await pages()).filter(([, rendered]) => rendered).map(([n]) => n);
  const scrollColumnTo = (top) =>
    app.execute(`const column = document.querySelector('[data-testid=page-column]');
      column.scrollTop = arguments[0]; column.dispatchEvent(new Event('scroll'));`, [top]);
  // Until the column has stood still for 200 ms.
  const settled = () =>
    app.waitFor(`const c = document.querySelector('[data-testid=page-column]'), t = c.scrollTop;
      return new Promise((r) => setTimeout(() => r(c.scrollTop === t), 200));`);
  // Back at the top with page 1 drawn again (it was let go while far from view).
  async function backToTop() {
    await scrollColumnTo(0);
    await app.waitFor(`return document.querySelector('[data-page-box="1"][data-rendered=true] [data-overlay]') !== null;`);
  }
  const send = (name, detail) =>
    app.execute(`document.dispatchEvent(new CustomEvent(arguments[0], { detail: arguments[1] }));`, [name, detail]);
  const zoomText = () => text('[data-testid=zoom-level]');
  async function pickDocument(name) {
    await app.click(await app.find('[data-testid=document-picker]'));
    await app.click(await app.find(`[data-testid=document-list] button[title$="/${name}"]`));
  }
  async function zoomTo(label, keys) {
    for (let i = 0; (await zoomText()) !== label; i++) {
      assert.ok(i < 12, `zoom never reached ${label}`);
      await app.keys(keys);
    }
  }

  const column = (expression) => app.execute(`const column = document.querySelector('[data-testid=page-column]'); return ${expression};`);

  it('mounts the pages near the view only, in boxes of their size, and draws a page again on return', async () => {
    assert.equal(await text('[data-testid=page-label]'), '10 Pages (Page 1)');
    const mounted = await pages();
    assert.equal(mounted[0][0], 1);
    assert.ok(mounted.length < 10, `mounted: ${mounted.map(([n]) => n)}`);
    assert.ok(mounted.every(([, , , width]) => width === 612), 'page boxes take the page size at 100%');
    // Page 1 in view, and page 2 below it drawn ahead once page 1 is: no other.
    await app.waitFor(`return document.querySelector('[data-page-box="2"][data-rendered=true]') !== null;`);
    assert.ok(await column(`document.querySelector('[data-page-box="2"]').getBoundingClientRect().top > column.getBoundingClientRect().bottom + 100`), 'page 2 lies out of view');
    assert.deepEqual(await renderedPages(), [1, 2]);
    assert.equal(await app.execute(`return document.querySelector('[data-page-box="1"] canvas').width;`), 612);
    // The column is as long as ten letter pages 32 px apart, below its padding and label.
    const [scrollHeight, listTop] = await column(`[column.scrollHeight, document.querySelector('[data-testid=page-list]').offsetTop]`);
    assert.ok(Math.abs(scrollHeight - (listTop + 10 * 824 + 16)) <= 1, `column ${scrollHeight} px high`);

    await scrollColumnTo(7 * 824 + 10);
    await app.waitFor(`return document.querySelector('[data-page-box="8"][data-rendered=true]') !== null;`);
    assert.equal(await text('[data-testid=page-label]'), '10 Pages (Page 8)');
    const far = await pages();
    assert.ok(!far.some(([n]) => n <= 4), `pages far above are let go: ${far.map(([n]) => n)}`);
    // The page at the view's top stands where the layout put it.
    const offset = await column(`document.getElementById('pdf-page-8').getBoundingClientRect().top - document.querySelector('[data-testid=page-list]').getBoundingClientRect().top`);
    assert.ok(Math.abs(offset - 7 * 824) <= 1, `page 8 at ${offset}`);

    await scrollColumnTo(0);
    await app.waitFor(`return document.querySelector('[data-page-box="1"][data-rendered=true]') !== null;`);
    assert.equal(await app.execute(`return document.querySelector('[data-page-box="1"]').dataset.renderCount;`), '1', 'drawn anew on return');
    assert.ok(!(await pages()).some(([n]) => n >= 8), 'pages far below are let go');
  });

  it('opens small files in the one PDF.js worker started with the interface, and a large one in its own, ended with it', async () => {
    // Every PDF.js worker started from here on, and every worker ended.
    await app.execute(`window.__started = 0; window.__ended = 0; window.__Worker = window.Worker;
      window.__terminate = window.Worker.prototype.terminate;
      window.Worker.prototype.terminate = function () { __ended++; return __terminate.call(this); };
      window.Worker = class extends window.__Worker {
        constructor(url, options) { super(url, options); if (String(url).includes('pdf.worker')) __started++; }
      };`);
    const shown = (count) =>
      app.waitFor(`return document.querySelector('[data-testid=page-label]')?.textContent.startsWith(arguments[0] + ' Pages') &&
        document.querySelector('[data-page-box="1"][data-rendered=true]') !== null;`, { args: [count] });
    try {
      await pickDocument('three.pdf');
      await shown(3);
      // None for the small file: at most the one started ahead for the next large file.
      assert.ok((await app.execute(`return __started;`)) <= 1);
      // The large one may still rest on the shelf from the import's check, worker and all.
      await pickDocument('large.pdf');
      await shown(2);
      // On through the documents: the large one rests a while, then is let go of for good.
      await pickDocument('ten.pdf');
      await shown(10);
      await pickDocument('three.pdf');
      await shown(3);
      await app.waitFor(`return __ended > 0;`, { timeout: 60000 });
      // The large one takes the worker started ahead, or one of its own, and the next is started ahead a while later.
      const [started, ended] = await app.execute(`return [__started, __ended];`);
      assert.ok(started <= 2 && started - ended <= 1, `${started} started, ${ended} ended`);
    } finally {
      await app.execute(`window.Worker = window.__Worker; window.Worker.prototype.terminate = window.__terminate;`);
      await pickDocument('ten.pdf');
      await shown(10);
    }
  });

  it('boxes the page\'s own words over the text it draws', async () => {
    await app.waitFor(`return document.querySelectorAll('[data-page-box="1"] [data-overlay]').length === 2;`);
    const [title, line] = await app.execute(`return [...document.querySelectorAll('[data-page-box="1"] [data-overlay]')].map((o) => {
      const r = o.getBoundingClientRect(), page = o.closest('[data-page-box]').getBoundingClientRect();
      return [r.left - page.left, r.top - page.top, r.height];
    });`);
    // "Page 1" in 36 pt at (72, 700) of a 792 pt page: its base line 92 px from the top. The box
    // reaches from above its capitals to below its base line, and no further than the font does.
    const [left, top, height] = title;
    assert.equal(Math.round(left), 72);
    assert.ok(top >= 92 - 36 && top <= 92 - 0.7 * 36, `title box from ${top}`);
    assert.ok(top + height >= 92 && top + height <= 92 + 0.3 * 36, `title box to ${top + height}`);
    assert.ok(line[1] >= 192 - 14 && line[1] <= 192 - 0.7 * 14, `line box from ${line[1]}`);
  });

  it('steps the zoom by keys, buttons and the wheel within 50% to 300%, and draws seen pages again', async () => {
    for (let i = 0; i < 3; i++) await app.keys([CTRL, '=']);
    assert.equal(await zoomText(), '175%');
    await app.waitFor(`const box = document.querySelector('[data-page-box="1"]');
      return box.dataset.rendered === 'true' && box.querySelector('canvas').width === 1071;`);
    const unseen = await app.execute(`const bottom = document.querySelector('[data-testid=page-column]').getBoundingClientRect().bottom;
      return [...document.querySelectorAll('[data-page-box]')].filter((box) => box.getBoundingClientRect().top > bottom + 100).map((box) => Number(box.dataset.renderCount));`);
    // The first of them is drawn ahead of the scroll; those further down never were.
    assert.ok(unseen.length > 0 && unseen.slice(1).every((count) => count === 0), `mounted pages below the view drawn: ${unseen}`);
    await app.keys([CTRL, '-']);
    assert.equal(await zoomText(), '150%');

    const plus = await app.find('button[aria-label="Zoom in"]');
    const minus = await app.find('button[aria-label="Zoom out"]');
    for (let i = 0; i < 6; i++) await app.click(plus);
    assert.equal(await zoomText(), '300%');
    assert.equal(await app.execute(`return document.querySelector('button[aria-label="Zoom in"]').disabled;`), true);
    await app.keys([CTRL, SHIFT, '+']);
    assert.equal(await zoomText(), '300%');
    for (let i = 0; i < 10; i++) if (await app.execute(`return !document.querySelector('button[aria-label="Zoom out"]').disabled;`)) await app.click(minus);
    assert.equal(await zoomText(), '50%');

    await zoomTo('100%', [CTRL, '=']);
    // WebDriver's wheel carries no modifier keys: turn the real wheel with Ctrl held.
    const [x, y] = await app.execute(`const r = document.querySelector('[data-testid=page-column]').getBoundingClientRect();
      return [Math.round(window.screenX + r.left + 100), Math.round(window.screenY + r.top + 100)];`);
    xdotool('mousemove', String(x), String(y));
    xdotool('keydown', 'ctrl');
    xdotool('click', '--repeat', '10', '--delay', '30', '4');
    xdotool('keyup', 'ctrl');
    await app.waitFor(`return document.querySelector('[data-testid=zoom-level]').textContent === '200%';`);
    assert.equal(await zoomText(), '200%');
    assert.equal(await app.execute(`return document.querySelector('[data-testid=page-column]').scrollTop;`), 0, 'the wheel with Ctrl does not scroll');
    await zoomTo('100%', [CTRL, '-']);
  });

  it('marks the runs that hold the query, literally', async () => {
    const marks = () =>
      app.execute(`return [...document.querySelectorAll('[data-page-box]')].map((b) => b.querySelectorAll('[data-highlight]').length);`);
    send('update-search-query', { query: 'total (1)', matchCase: false, wholeWord: false });
    await app.waitFor(`return document.querySelectorAll('[data-highlight]').length > 0;`);
    assert.deepEqual((await marks()).slice(0, 2), [1, 0]);
    send('update-search-query', { query: 'QUARTER', matchCase: false, wholeWord: true });
    await app.waitFor(`return document.querySelectorAll('[data-highlight]').length === 0;`);
    send('update-search-query', { query: 'Quarterly', matchCase: true, wholeWord: true });
    await app.waitFor(`return document.querySelectorAll('[data-page-box="1"] [data-highlight]').length === 1;`);
    send('update-search-query', { query: '   ', matchCase: false, wholeWord: false });
    await app.waitFor(`return document.querySelectorAll('[data-highlight]').length === 0;`);
  });

  it('scrolls to a page on request, and ignores a page that does not exist', async () => {
    send('scroll-to-page', 5);
    await app.waitFor(`return document.querySelector('[data-testid=page-label]').textContent === '10 Pages (Page 5)';`);
    await settled();
    const offset = await app.execute(`return document.getElementById('pdf-page-5').getBoundingClientRect().top -
      document.querySelector('[data-testid=page-column]').getBoundingClientRect().top;`);
    assert.ok(Math.abs(offset) <= 1, `page 5 stands ${offset} px from the top`);
    send('scroll-to-page', 11);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await text('[data-testid=page-label]'), '10 Pages (Page 5)');
    await backToTop();
  });

  const history = () => app.execute(`return document.querySelector('[data-testid=document-viewer]').dataset.history;`);
  const userTexts = () => app.execute(`return document.querySelector('[data-page-box="1"]').dataset.userTexts;`);
  const editing = () => app.execute(`return document.activeElement?.tagName === 'TEXTAREA';`);
  it('writes over original text as one step when the edit ends; Ctrl+Z in the open field takes it back, Ctrl+Y restores it', async () => {
    assert.equal(await history(), '0/1');
    const overlay = await app.find('[data-page-box="1"] [data-overlay="0"]');
    await app.actions([
      { type: 'pointer', id: 'mouse', actions: [
        { type: 'pointerMove', origin: element(overlay), x: 0, y: 0 },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
      ] },
    ]);
    await app.waitFor(`return document.activeElement?.tagName === 'TEXTAREA';`);
    assert.equal(await history(), '0/1', 'an open edit is not a step');
    const covers = () => app.execute(`return document.querySelectorAll('[data-page-box="1"] [data-cover="0"]').length;`);
    const runBox = () => app.execute(`return document.querySelector('[data-page-box="1"] [data-overlay="0"]') !== null;`);
    assert.deepEqual([await covers(), await runBox()], [1, false], 'the run is covered and loses its box while it is rewritten');

    // The focus is in the edit field: the edit becomes a step and that step is undone.
    await app.keys([CTRL, 'z']);
    await app.waitFor(`return !document.querySelector('[data-page-box="1"] textarea');`);
    assert.equal(await history(), '0/2');
    assert.deepEqual([await userTexts(), await covers(), await runBox()], ['0', 0, true]);

    await app.keys([CTRL, 'y']);
    assert.equal(await history(), '1/2');
    assert.deepEqual([await userTexts(), await covers(), await runBox()], ['1', 1, false]);
    assert.equal(await editing(), false, 'redo opens no edit field');
    await app.keys([CTRL, SHIFT, 'z']);
    assert.equal(await history(), '1/2', 'nothing left to redo');
  });

  it('keeps the viewer across "Edit PDF" and "Search", and each document its edits and place in history', async () => {
    await app.execute(`document.querySelector('[data-testid=page-column]').dataset.mark = 'kept';`);
    await app.click(await app.find('[data-tool="Search"]'));
    await app.click(await app.find('[data-tool="Edit PDF"]'));
    assert.equal(await app.execute(`return document.querySelector('[data-testid=page-column]').dataset.mark;`), 'kept');
    const tenHistory = await history();

    await app.keys([CTRL, '=']);
    await scrollColumnTo(7 * 1032 + 10);
    await app.waitFor(`return document.querySelector('[data-testid=page-label]').textContent === '10 Pages (Page 8)';`);
    await pickDocument('three.pdf');
    await app.waitFor(`return document.querySelector('[data-page-box="1"][data-rendered=true]') !== null;`);
    assert.equal(await text('[data-testid=page-label]'), '3 Pages (Page 1)');
    assert.equal(await zoomText(), '125%', 'the zoom stays from one document to the next');
    assert.equal(await history(), '0/1');
    assert.equal(await userTexts(), '0');
    send('scroll-to-page', 5);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await text('[data-testid=page-label]'), '3 Pages (Page 1)');
    await app.keys([CTRL, 'z']); // nothing to undo here

    await pickDocument('ten.pdf');
    await app.waitFor(`return document.querySelector('[data-page-box="1"]')?.dataset.userTexts === '1';`);
    assert.equal(await history(), tenHistory);
    await app.keys([CTRL, '-']);
  });

  it('shows that a damaged file could not be opened until another document is given', async () => {
    await expectNothingToStartOn(app, 'broken.pdf');
    await pickDocument('three.pdf');
    await app.waitFor(`return document.querySelector('[data-testid=page-label]')?.textContent === '3 Pages (Page 1)';`);
  });

  // Where page n's box stands against the column's visible area: [top, bottom] in px from its top.
  const placeInView = (n) =>
    app.execute(`const view = document.querySelector('[data-testid=page-column]').getBoundingClientRect();
      const box = document.querySelector('[data-page-box="' + arguments[0] + '"]')?.getBoundingClientRect();
      return box ? [box.top - view.top, box.bottom - view.top, view.height] : null;`, [n]);

  it('takes the page in view from the real page sizes for its label, the added text and a zoom', async () => {
    await pickDocument('mixed.pdf');
    await app.waitFor(`return document.querySelector('[data-testid=page-label]')?.textContent === '60 Pages (Page 1)' &&
      document.querySelector('[data-page-box="1"][data-rendered=true]') !== null;`);
    assert.equal(await zoomText(), '100%');
    send('scroll-to-page', 40);
    await app.waitFor(`return document.querySelector('[data-page-box="40"][data-rendered=true]') !== null;`);
    await app.waitFor(`return document.querySelector('[data-testid=page-label]').textContent === '60 Pages (Page 40)';`);
    await settled();
    const [top] = await placeInView(40);
    assert.ok(Math.abs(top - 16) <= 2, `page 40 stands ${top} px below the view's top`);
    // Page 39 lies on its side, page 40 stands upright.
    assert.deepEqual(await app.execute(`return ['39', '40'].map((n) => document.querySelector('[data-page-box="' + n + '"]')?.getBoundingClientRect().width ?? null);`), [792, 612]);

    await app.click(await app.findByText('+ Add Text', 'button'));
    await app.waitFor(`return document.activeElement === document.querySelector('[data-page-box="40"] textarea');`);
    // Ended by a click beside the page, the edit joins the page in view only.
    await app.click(await app.find('[data-testid=page-label]'));
    await app.waitFor(`return document.querySelector('[data-page-box="40"]').dataset.userTexts === '1';`);
    const texts = await app.execute(`return [...document.querySelectorAll('[data-page-box]')].filter((b) => b.dataset.userTexts !== '0').map((b) => b.dataset.pageBox);`);
    assert.deepEqual(texts, ['40'], 'the text goes on the page in view only');

    for (const [keys, label] of [[[CTRL, '='], '125%'], [[CTRL, '='], '150%'], [[CTRL, '-'], '125%']]) {
      await app.keys(keys);
      await app.waitFor(`return document.querySelector('[data-testid=zoom-level]').textContent === arguments[0];`, { args: [label] });
      await app.waitFor(`return document.querySelector('[data-page-box="40"][data-rendered=true]') !== null;`);
      assert.equal(await text('[data-testid=page-label]'), '60 Pages (Page 40)', `at ${label}`);
      const [boxTop, boxBottom, height] = await placeInView(40);
      assert.ok(boxTop < height / 2 && boxBottom > height / 2, `at ${label} page 40 spans ${boxTop} to ${boxBottom} of ${height}`);
    }
  });

  it('keeps a shape armed for pages mounted after the palette armed it', async () => {
    send('set-drawing-shape', { type: 'rect' });
    send('scroll-to-page', 55);
    await app.waitFor(`return document.querySelector('[data-page-box="55"][data-rendered=true]') !== null;`);
    await settled();
    const [x, y] = await app.execute(`const r = document.querySelector('[data-page-box="55"]').getBoundingClientRect();
      return [Math.round(r.left + 300), Math.round(r.top + 400)];`);
    await app.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', origin: 'viewport', x, y }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
    ] }]);
    await app.waitFor(`return document.querySelectorAll('[data-page-box="55"] .user-shape-item').length === 1;`);
  });
});

describe('page thumbnail', () => {
  let app;
  let screen;
  before(async () => {
    const folder = scratchFolder('korvel-thumbnail-');
    const path = await makeDocument(join(folder, 'three.pdf'), 3);
    const long = await makeDocument(join(folder, 'long.pdf'), 400);
    screen = await privateDisplay();
    // A screen of two device pixels per layout pixel.
    app = await launchApp({ env: { DISPLAY: screen.display, GDK_SCALE: '2' } });
    await app.waitUntilShown();
    app.setDialogs({ pick: [[path, long]] });
    await app.click(await app.findByText('Import', 'header button'));
    await app.click(await app.findByText('Import File', 'button'));
    await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === 2;`);
    await app.click(await app.findByText('Done', 'button'));
    await app.pickDocument('three.pdf');
    // "Rendering" shows its pages as thumbnails 200 px wide, with selection boxes and no click of their own.
    await app.click(await app.find('[data-tool="Rendering"]'));
    await app.waitFor(`return document.querySelector('[data-page-number="1"][data-rendered=true]') !== null;`);
  });
  after(async () => {
    await app?.quit();
    screen?.stop();
  });

  it('draws at the screen\'s pixel density', async () => {
    const [ratio, width, height] = await app.execute(`const canvas = document.querySelector('[data-page-number="1"] canvas');
      return [window.devicePixelRatio, canvas.width, canvas.height];`);
    assert.equal(ratio, 2);
    assert.deepEqual([width, height], [400, Math.floor(((792 * 200) / 612) * 2)]);
  });

  it('toggles the selection once per click, on the card and on its box', async () => {
    const selected = () => app.execute(`return document.querySelector('[data-page-number="2"] button').getAttribute('aria-pressed');`);
    const before = await selected();
    const flipped = before === 'true' ? 'false' : 'true';
    await app.click(await app.find('[data-page-number="2"]'));
    assert.equal(await selected(), flipped);
    await app.click(await app.find('[data-page-number="2"] button'));
    assert.equal(await selected(), before);
  });

  // The box that scrolls a tool's grid: its nearest ancestor that scrolls.
  const scrollBox = `let box = document.querySelector(arguments[0]).parentElement;
      while (box && !['auto', 'scroll'].includes(getComputedStyle(box).overflowY)) box = box.parentElement;`;
  // [first card, last card, cards mounted, cards drawn, the grid's scroll height] of a tool's grid.
  const gridState = (grid) =>
    app.execute(`const cards = [...document.querySelectorAll(arguments[0] + ' [data-page-number]')];
      ${scrollBox}
      return [Number(cards[0].dataset.pageNumber), Number(cards.at(-1).dataset.pageNumber), cards.length,
        cards.filter((c) => c.dataset.rendered === 'true').length, box.scrollHeight];`, [grid]);

  it('mounts only the rows of a long grid near the view, in every tool that shows one', async () => {
    await app.pickDocument('long.pdf');
    for (const [tool, grid] of [['Rendering', '[data-testid=render-grid]'], ['Split', '[data-testid=page-grid]'], ['Arrange Pages', '[data-testid=arrange-grid]']]) {
      await app.click(await app.find(`[data-tool="${tool}"]`));
      await app.waitFor(`return document.querySelector(arguments[0] + ' [data-page-number="1"][data-rendered=true]') !== null;`, { args: [grid] });
      const [first, , mounted, , height] = await gridState(grid);
      assert.equal(first, 1, tool);
      assert.ok(mounted < 100, `${tool}: ${mounted} of 400 cards mounted`);
      // The scroll bar stands for all 400 cards: scrolling to its end shows the last one.
      await app.execute(`${scrollBox} box.scrollTop = box.scrollHeight;`, [grid]);
      await app.waitFor(`return document.querySelector(arguments[0] + ' [data-page-number="400"][data-rendered=true]') !== null;`, { args: [grid] });
      const [top, last, mountedAtEnd, , heightAtEnd] = await gridState(grid);
      assert.equal(last, 400, tool);
      assert.ok(top > 100 && mountedAtEnd < 100, `${tool}: cards ${top} to ${last} mounted at the end`);
      assert.ok(Math.abs(heightAtEnd - height) <= 2, `${tool}: the grid keeps its height (${height} then ${heightAtEnd})`);
    }
    await app.pickDocument('three.pdf');
  });
});
