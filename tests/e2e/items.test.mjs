// Page items in the real program: a text added and typed, shapes drawn by a
// click and by a drag, moving and resizing with the mouse, Delete taking one
// kind per press, undo bringing items back, and page numbers on every page.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { writeFlatPng } from '../fixtures/items/png.mjs';
import { makeDocument } from '../fixtures/viewer/make.mjs';
import { launchApp, privateDisplay, scratchFolder } from './harness.mjs';
import { pageDriver } from './pageDriver.mjs';

const CTRL = '\uE009';
const ENTER = '\uE007';
const DELETE = '\uE017';

describe('page items', () => {
  let app;
  let folder;
  let screen;
  before(async () => {
    folder = scratchFolder('korvel-items-');
    const file = await makeDocument(join(folder, 'twelve.pdf'), 12);
    // Its own X server: its drags must not meet the window of a test running beside it.
    screen = await privateDisplay();
    app = await launchApp({ env: { DISPLAY: screen.display } });
    page = pageDriver(app);
    await app.waitUntilShown();
    app.setDialogs({ pick: [[file]] });
    await app.click(await app.findByText('Import', 'header button'));
    await app.click(await app.findByText('Import File', 'button'));
    await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === 1;`);
    await app.click(await app.findByText('Done', 'button'));
    await app.waitFor(`return document.querySelector('[data-page-box="1"][data-rendered=true]') !== null;`);
  });
  after(async () => {
    await app?.quit();
    screen?.stop();
  });

  let page;
  const items = (n) => page.items(n);
  const ofKind = (kind, n) => page.ofKind(kind, n);
  const onPage = (x, y) => page.onPage(x, y);
  const drag = (...points) => page.drag(...points);
  const click = (point) => page.click(point);
  const centreOf = (css) => page.centreOf(css);
  async function armShape(caption) {
    await app.click(await app.findByText('Insert Shape', 'button'));
    await app.click(await app.findByText(caption, '[data-shape-menu] button'));
  }

  it('adds a text as an edit field, takes typing and ends the edit with Enter', async () => {
    await app.click(await app.findByText('+ Add Text', 'button'));
    await app.waitFor(`return document.activeElement?.tagName === 'TEXTAREA';`);
    assert.equal(await app.execute(`return document.activeElement.value;`), 'Sample Text');
    // Typed into the focused field (clearing an element would take its focus away and end the edit).
    await app.keys([CTRL, 'a']);
    await app.type(await app.find('[data-page-box="1"] textarea'), 'Quarter report');
    await app.keys([ENTER]);
    await app.waitFor(`return !document.querySelector('[data-page-box="1"] textarea');`);
    const [[, , x, y, width, height, text, selected]] = await ofKind('text');
    assert.deepEqual([x, y, width, height, text, selected], [612 / 2 - 90, 792 / 2 - 24, 180, 48, 'Quarter report', true]);
  });

  it('draws a 50 x 50 shape with a click and a drawn one with a drag, disarming after each', async () => {
    await armShape('Rect');
    await click(await onPage(100, 300));
    await app.waitFor(`return document.querySelectorAll('[data-page-box="1"] .user-shape-item').length === 1;`);
    const [[, , x, y, width, height, , selected]] = await ofKind('shape');
    assert.deepEqual([x, y, width, height, selected], [100, 300, 50, 50, true]);

    await armShape('Circle');
    await drag(await onPage(300, 300), await onPage(304, 330));
    await app.waitFor(`return document.querySelectorAll('[data-page-box="1"] .user-shape-item').length === 2;`);
    const circle = (await ofKind('shape'))[1];
    assert.deepEqual(circle.slice(2, 6), [300, 300, 50, 30]);
    assert.equal(await app.execute(`return document.querySelectorAll('[data-page-box="1"] [data-shape="circle"] ellipse').length;`), 1);

    // Disarmed: a press on the page now starts a marquee, which draws nothing.
    await drag(await onPage(450, 450), await onPage(500, 500));
    assert.equal((await ofKind('shape')).length, 2);
  });

  it('ends a drawn shape at the release point when the moves before it were not shown yet', async () => {
    await armShape('Rect');
    // The press is handled and shown first; the move and the release then come together, before
    // the page has shown the move, as on a busy machine.
    const events = (list) =>
      app.execute(`const box = document.querySelector('[data-page-box="1"]');
        const r = box.getBoundingClientRect();
        for (const [type, x, y] of arguments[0]) {
          box.dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, pointerType: 'mouse', isPrimary: true,
            button: 0, buttons: type === 'pointerup' ? 0 : 1, clientX: r.left + x, clientY: r.top + y }));
        }`, [list]);
    await events([['pointerdown', 200, 500]]);
    await app.evaluate(`await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 100)));`);
    await events([['pointermove', 320, 580], ['pointerup', 320, 580]]);
    await app.waitFor(`return document.querySelectorAll('[data-page-box="1"] .user-shape-item').length === 3;`);
    assert.deepEqual((await ofKind('shape'))[2].slice(2, 6), [200, 500, 120, 80]);
    await app.keys([CTRL, 'z']);
    await app.waitFor(`return document.querySelectorAll('[data-page-box="1"] .user-shape-item').length === 2;`);
  });

  it('moves a selected shape with the mouse, resizes it by its corners and turns it by its handle', async () => {
    const [, id] = (await ofKind('shape'))[1];
    const shape = `[data-page-box="1"] .user-shape-item[data-item-id="${id}"]`;
    // Not selected any more (the marquee emptied the lists): a press does not move it.
    const start = await centreOf(shape);
    await drag(start, { x: start.x + 60, y: start.y });
    assert.deepEqual((await ofKind('shape'))[1].slice(2, 4), [300, 300]);

    await app.actions([
      { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
        { type: 'pointerMove', origin: 'viewport', x: start.x, y: start.y },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
      ] },
    ]);
    await app.waitFor(`return document.querySelector(arguments[0]).dataset.selected === 'true';`, { args: [shape] });
    await drag(start, { x: start.x + 20, y: start.y + 10 }, { x: start.x + 40, y: start.y + 20 });
    assert.deepEqual((await ofKind('shape'))[1].slice(2, 6), [340, 320, 50, 30]);

    const se = await centreOf(`${shape} [data-handle=resize-se]`);
    await drag(se, { x: se.x + 30, y: se.y + 10 });
    assert.deepEqual((await ofKind('shape'))[1].slice(2, 6), [340, 320, 80, 40]);

    // The top-left corner dragged far past the bottom-right one: 20 x 20, right and bottom edges fixed.
    const nw = await centreOf(`${shape} [data-handle=resize-nw]`);
    await drag(nw, { x: nw.x + 100, y: nw.y + 50 }, { x: nw.x + 300, y: nw.y + 300 });
    assert.deepEqual((await ofKind('shape'))[1].slice(2, 6), [400, 340, 20, 20]);

    // The rotation handle swept a quarter turn clockwise around the centre (page point 410, 350).
    const rotate = await centreOf(`${shape} [data-handle=rotate]`);
    const right = await onPage(460, 350);
    await drag(rotate, { x: rotate.x + 30, y: rotate.y + 5 }, right);
    assert.equal(await app.execute(`return document.querySelector(arguments[0]).style.transform;`, [shape]), 'rotate(90deg)');
  });

  it('deletes one kind per Delete press and brings each back with one undo', async () => {
    const before = await items();
    // The circle stays selected while the text is pressed: texts go first, shapes on the second press.
    await click(await centreOf('[data-page-box="1"] .user-text-item'));
    const selected = (await items()).filter(([, , , , , , , s]) => s).map(([kind]) => kind);
    assert.deepEqual(selected.sort(), ['shape', 'text']);

    await app.keys([DELETE]);
    await app.eventually(async () => assert.deepEqual((await items()).map(([kind]) => kind), ['shape', 'shape']));
    await app.keys([DELETE]);
    await app.eventually(async () => assert.deepEqual((await items()).map(([kind]) => kind), ['shape']));
    // Nothing is selected now: another press deletes nothing.
    await app.keys([DELETE]);
    assert.equal((await items()).length, 1);

    await app.keys([CTRL, 'z']);
    await app.eventually(async () => assert.equal((await ofKind('shape')).length, 2));
    await app.keys([CTRL, 'z']);
    await app.eventually(async () =>
      assert.deepEqual((await items()).map(([kind, id, x, y, w, h, text]) => [kind, id, x, y, w, h, text]),
        before.map(([kind, id, x, y, w, h, text]) => [kind, id, x, y, w, h, text])));
  });

  it('adds a picked image fitted into 300 x 300 and centred on the current page', async () => {
    const picture = writeFlatPng(join(folder, 'banner.PNG'), 600, 200, [200, 30, 30]);
    app.setDialogs({ pick: [[picture]] });
    await app.click(await app.findByText('Add Image', 'button'));
    await app.waitFor(`return document.querySelector('[data-page-box="1"] .user-image-item img')?.complete === true;`);
    const [[, , x, y, width, height, , selected]] = await ofKind('image');
    assert.deepEqual([x, y, width, height, selected], [612 / 2 - 150, 792 / 2 - 50, 300, 100, true]);
    const src = await app.execute(`return document.querySelector('[data-page-box="1"] .user-image-item img').src;`);
    assert.ok(src.startsWith('data:image/png;base64,'), src.slice(0, 40));
    const [dialog] = app.hostLog().filter((entry) => JSON.stringify(entry).includes('webp'));
    assert.ok(dialog, 'the open dialog offers the image types');
  });

  it('turns selected original text into a covering text when a font is chosen', async () => {
    await click(await centreOf('[data-page-box="1"] [data-overlay="0"]'));
    const font = await app.find('select[aria-label=Font]');
    await app.click(font);
    await app.click(await app.findByText('Georgia', 'select[aria-label=Font] option'));
    await app.waitFor(`return [...document.querySelectorAll('[data-page-box="1"] .user-text-item')].some((e) => e.textContent === 'Page 1');`);
    const covering = (await ofKind('text')).find(([, , , , , , text]) => text === 'Page 1');
    assert.equal(covering[7], true, 'the new text is selected');
    const look = await app.execute(
      `const el = document.querySelector('[data-page-box="1"] .user-text-item[data-item-id="' + arguments[0] + '"] > div');
       return [el.style.fontFamily, el.style.color];`,
      [covering[1]],
    );
    assert.match(look[0], /Georgia/);
    // Sampled from the rendered run: the fixture draws it in rgb(26, 51, 153).
    assert.equal(look[1], 'rgb(26, 51, 153)');
    assert.equal(await app.execute(`return document.querySelectorAll('[data-page-box="1"] [data-cover="0"]').length;`), 1);
    assert.equal(await app.execute(`return document.querySelector('[data-page-box="1"] [data-overlay="0"]') !== null;`), true, 'its box stays');
  });

  it('puts "Page n of 12" on every page as one step that one undo takes back', async () => {
    const format = await app.find('select[aria-label=Format]');
    await app.click(format);
    await app.click(await app.findByText('Page 1 of 10', 'select[aria-label=Format] option'));
    assert.equal(await app.execute(`return document.querySelector('select[aria-label=Format]').value;`), 'Page 1 of 10');
    const [before] = (await page.history()).split('/').map(Number);
    await app.click(await app.findByText('Apply Page Numbers', 'button'));
    await app.eventually(async () => assert.equal(Number((await page.history()).split('/')[0]), before + 1));
    // Items are drawn once a page has been seen, and only pages near the view are there to see.
    const showPage = async (n) => {
      await app.execute(`document.dispatchEvent(new CustomEvent('scroll-to-page', { detail: arguments[0] }));`, [n]);
      await app.waitFor(`return document.querySelector('[data-page-box="' + arguments[0] + '"][data-rendered=true]') !== null;`, { args: [n], timeout: 30000 });
    };
    const numbersOn = async (n) => (await ofKind('text', n)).filter(([, , , , , , text]) => text.endsWith(' of 12')).map((t) => t.slice(2, 7));
    for (const n of [1, 3, 12]) {
      await showPage(n);
      assert.deepEqual(await numbersOn(n), [[612 / 2 - 75, 792 - 60, 150, 30, `Page ${n} of 12`]], `page ${n}`);
    }
    await app.keys([CTRL, 'z']);
    for (const n of [12, 3, 1]) {
      await showPage(n);
      await app.eventually(async () => assert.deepEqual(await numbersOn(n), [], `page ${n} after undo`));
    }
    await app.keys([CTRL, 'y']);
    for (const n of [1, 12]) {
      await showPage(n);
      await app.eventually(async () => assert.equal((await numbersOn(n)).length, 1, `page ${n} after redo`));
    }
  });

  it('keeps colours and page-number choices across a tool switch, and closes its pop-ups on a press elsewhere', async () => {
    const popups = () => app.execute(`return [...document.querySelectorAll('[data-popup]')].map((p) => p.dataset.popup);`);
    const [textPicker, backgroundPicker] = await app.findAll('[data-color-row] button[title="Custom Color"]');
    await app.click(textPicker);
    assert.deepEqual(await popups(), ['Custom Text Color']);
    await app.click(backgroundPicker);
    assert.deepEqual(await popups(), ['Custom BG Color']);
    await click(await centreOf('[data-testid=page-column]'));
    assert.deepEqual(await popups(), []);

    await app.click(await app.find('[data-tool="Merge"]'));
    await app.click(await app.find('[data-tool="Edit PDF"]'));
    const values = await app.execute(
      `return ['Format', 'Position', 'Font', 'Font Size'].map((l) => document.querySelector('[aria-label="' + l + '"]').value);`,
    );
    assert.deepEqual(values, ['Page 1 of 10', 'Bottom Center', 'sans-serif', '14']);
  });
});
