// The page editor's history and geometry in the real program, on a document of
// many pages: undo and redo from anywhere take back and restore whole steps
// (an open edit field included), items and covers stay on what they were
// placed over at another zoom and after a switch of document, a style change
// with nothing selected records nothing and a slider drag is one step, the
// rewritten title keeps its look, and the export says the edits stay out.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { writeFlatPng } from '../fixtures/items/png.mjs';
import { makeDocument, makeTitledDocument } from '../fixtures/viewer/make.mjs';
import { launchApp, privateDisplay, scratchFolder } from './harness.mjs';
import { pageDriver } from './pageDriver.mjs';

const CTRL = '\uE009';
const ENTER = '\uE007';
const PAGES = 40;

describe('edit history and geometry', () => {
  let app;
  let page;
  let folder;
  let screen;
  const texts = async (n = 1) => (await page.ofKind('text', n)).map(([, , , , , , text]) => text);
  const fieldOpen = () => app.execute(`return document.activeElement?.tagName === 'TEXTAREA';`);
  const covers = () => app.execute(`return document.querySelectorAll('[data-page-box="1"] [data-cover]').length;`);
  const rendered = () => app.waitFor(`return document.querySelector('[data-page-box="1"][data-rendered=true]') !== null;`, { timeout: 20000 });
  const keysThenHistory = async (chord, expected) => {
    await app.keys(chord);
    await app.eventually(async () => assert.equal(await page.history(), expected));
  };
  const title = '[data-page-box="1"] [data-overlay="0"]';
  // Run 1 is the empty end of the title's line.
  const body = '[data-page-box="1"] [data-overlay="2"]';

  before(async () => {
    folder = scratchFolder('korvel-history-');
    const titled = await makeTitledDocument(join(folder, 'titled.pdf'), PAGES);
    const other = await makeDocument(join(folder, 'other.pdf'), 3);
    // Its own X server: a window of a test running beside it took the focus mid-drag, and the
    // slider's drag, held as one step until the window lost the focus, became many.
    screen = await privateDisplay();
    app = await launchApp({ env: { DISPLAY: screen.display } });
    page = pageDriver(app);
    await app.waitUntilShown();
    app.setDialogs({ pick: [[titled, other]] });
    await app.click(await app.findByText('Import', 'header button'));
    await app.click(await app.findByText('Import File', 'button'));
    await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === 2;`);
    await app.click(await app.findByText('Done', 'button'));
    await rendered();
  });
  after(async () => {
    await app?.quit();
    screen?.stop();
  });

  it('records an added text when its edit ends; undo takes it away for good, redo brings it back closed', async () => {
    assert.equal(await page.history(), '0/1');
    await app.click(await app.findByText('+ Add Text', 'button'));
    await app.waitFor(`return document.activeElement?.tagName === 'TEXTAREA';`);
    assert.equal(await page.history(), '0/1', 'an open edit is not a step');
    await app.keys([CTRL, 'a']);
    await app.type(await app.find('[data-page-box="1"] textarea'), 'Hello');
    await app.keys([ENTER]);
    await app.waitFor(`return !document.querySelector('[data-page-box="1"] textarea');`);
    assert.equal(await page.history(), '1/2');

    await keysThenHistory([CTRL, 'z'], '0/2');
    assert.deepEqual([await texts(), await fieldOpen()], [[], false]);
    await keysThenHistory([CTRL, 'z'], '0/2');
    await keysThenHistory([CTRL, 'y'], '1/2');
    assert.deepEqual([await texts(), await fieldOpen()], [['Hello'], false]);

    // Undo with the focus in a new text's field: the edit becomes a step, and that step is undone.
    await app.click(await app.findByText('+ Add Text', 'button'));
    await app.waitFor(`return document.activeElement?.tagName === 'TEXTAREA';`);
    await keysThenHistory([CTRL, 'z'], '1/3');
    assert.deepEqual(await texts(), ['Hello']);
    await keysThenHistory([CTRL, 'y'], '2/3');
    assert.deepEqual(await texts(), ['Hello', 'Sample Text']);
  });

  it('rewrites the bold title in its own look on one line, black, and moves back and forth through rewrite, move and resize', async () => {
    await page.doubleClick(await page.centreOf(title));
    await app.waitFor(`return document.activeElement?.tagName === 'TEXTAREA';`);
    const look = await app.execute(`const f = document.activeElement, s = getComputedStyle(f);
      return { weight: s.fontWeight, family: s.fontFamily, color: s.color, value: f.value,
        fits: f.scrollWidth <= f.clientWidth && f.scrollHeight <= f.clientHeight };`);
    assert.deepEqual(look, { weight: '700', family: 'Helvetica, sans-serif', color: 'rgb(0, 0, 0)', value: 'Database Systems', fits: true });
    await app.keys([ENTER]);
    await app.waitFor(`return !document.querySelector('[data-page-box="1"] textarea');`);
    assert.equal(await page.history(), '3/4');

    const rewritten = (await page.ofKind('text')).find(([, , , , , , text]) => text === 'Database Systems');
    const item = `[data-page-box="1"] .user-text-item[data-item-id="${rewritten[1]}"]`;
    const start = await page.centreOf(item);
    await page.drag(start, { x: start.x + 40, y: start.y + 30 });
    await app.eventually(async () => assert.equal(await page.history(), '4/5'));
    const se = await page.centreOf(`${item} [data-handle=resize-se]`);
    await page.drag(se, { x: se.x + 20, y: se.y + 10 });
    await app.eventually(async () => assert.equal(await page.history(), '5/6'));
    const placed = (await page.items()).find(([, id]) => id === rewritten[1]);
    assert.deepEqual(placed.slice(2, 6), [rewritten[2] + 40, rewritten[3] + 30, rewritten[4] + 20, rewritten[5] + 10]);

    for (const expected of ['4/6', '3/6', '2/6']) await keysThenHistory([CTRL, 'z'], expected);
    assert.deepEqual([await texts(), await covers()], [['Hello', 'Sample Text'], 0]);
    assert.equal(await app.execute(`return document.querySelector(arguments[0]) !== null;`, [title]), true, 'the run is back');
    for (const expected of ['3/6', '4/6', '5/6']) await keysThenHistory([CTRL, 'y'], expected);
    assert.deepEqual((await page.items()).find(([, id]) => id === rewritten[1]), placed);
    assert.equal(await covers(), 1);
    // A click on the page adds nothing and loses nothing.
    await page.click(await page.onPage(500, 500));
    await new Promise((r) => setTimeout(r, 200));
    assert.equal(await page.history(), '5/6');
  });

  it('keeps items and covers over what they were placed on at 150 %, and an undone rewrite leaves one copy of the line', async () => {
    // A rectangle drawn exactly over the body line's box.
    const run = await page.rectOf(body);
    const box = await page.rectOf('[data-page-box="1"]');
    await app.click(await app.findByText('Insert Shape', 'button'));
    await app.click(await app.findByText('Rect', '[data-shape-menu] button'));
    // Pressed just outside the run's box: a press on the box itself belongs to the run.
    await page.drag({ x: Math.floor(run.left) - 1, y: Math.floor(run.top) - 1 }, { x: Math.round(run.left + run.width), y: Math.round(run.top + run.height) });
    await app.eventually(async () => assert.equal((await page.ofKind('shape')).length, 1));
    const step = await page.history();
    const coverAt = () => page.rectOf('[data-page-box="1"] [data-cover="0"]');
    const cover = await coverAt();

    await app.keys([CTRL, '=']);
    await app.keys([CTRL, '=']);
    await app.waitFor(`return document.querySelector('[data-testid=zoom-level]').textContent === '150%';`);
    await rendered();
    await app.waitFor(`return document.querySelector(arguments[0]) !== null;`, { args: [body] });
    const zoomedBox = await page.rectOf('[data-page-box="1"]');
    const zoomedRun = await page.rectOf(body);
    const shape = await page.rectOf('[data-page-box="1"] .user-shape-item');
    for (const key of ['left', 'top', 'width', 'height']) {
      assert.ok(Math.abs(shape[key] - zoomedRun[key]) <= 4, `the shape's ${key} ${shape[key]} is off the run's ${zoomedRun[key]}`);
    }
    const zoomedCover = await coverAt();
    assert.ok(Math.abs(zoomedCover.left - zoomedBox.left - (cover.left - box.left) * 1.5) < 1, 'the cover moves with the page');
    assert.ok(Math.abs(zoomedCover.width - cover.width * 1.5) < 1, 'the cover grows with the page');

    // Undo the shape, the resize, the move and the rewrite: the run is shown once, without cover or copy.
    const [at, length] = step.split('/').map(Number);
    for (let n = 1; n <= 4; n++) await keysThenHistory([CTRL, 'z'], `${at - n}/${length}`);
    assert.deepEqual([await texts(), await covers()], [['Hello', 'Sample Text'], 0]);
    for (let n = 3; n >= 0; n--) await keysThenHistory([CTRL, 'y'], `${at - n}/${length}`);
    assert.equal(await covers(), 1);
    await app.keys([CTRL, '-']);
    await app.keys([CTRL, '-']);
    await app.waitFor(`return document.querySelector('[data-testid=zoom-level]').textContent === '100%';`);
    await rendered();
  });

  it('keeps the covers and texts of a document through a switch to another and back', async () => {
    await app.pickDocument('other.pdf');
    await app.waitFor(`return document.querySelector('[data-testid=page-label]')?.textContent.startsWith('3 Pages');`, { timeout: 20000 });
    await rendered();
    assert.equal(await covers(), 0);
    await app.pickDocument('titled.pdf');
    await app.waitFor(`return document.querySelector('[data-testid=page-label]')?.textContent.startsWith('${PAGES} Pages');`, { timeout: 20000 });
    await rendered();
    assert.equal(await covers(), 1);
    assert.ok((await texts()).includes('Database Systems'));
  });

  async function dragSlider(label, fraction) {
    await app.execute(`document.querySelector(arguments[0]).scrollIntoView({ block: 'center' });`, [`input[aria-label="${label}"]`]);
    const slider = await page.rectOf(`input[aria-label="${label}"]`);
    const y = Math.round(slider.top + slider.height / 2);
    const from = { x: Math.round(slider.left + slider.width - 2), y };
    // Twenty moves across the slider, as a hand would make them.
    const path = Array.from({ length: 20 }, (_, i) => ({ x: Math.round(from.x - ((i + 1) / 20) * slider.width * fraction), y }));
    await page.drag(from, ...path);
  }

  it('records nothing for an opacity drag with nothing selected, and one step for a drag over a selected image', async () => {
    await page.click(await page.onPage(540, 120));
    const before = await page.history();
    await dragSlider('Image Opacity', 0.6);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await page.history(), before, 'no page changed, so no step');

    const picture = writeFlatPng(join(folder, 'mark.png'), 120, 80, [20, 120, 200]);
    app.setDialogs({ pick: [[picture]] });
    await app.click(await app.findByText('Add Image', 'button'));
    await app.waitFor(`return document.querySelector('[data-page-box="1"] .user-image-item img')?.complete === true;`);
    const [at, length] = (await page.history()).split('/').map(Number);
    assert.equal(length, at + 1);
    await dragSlider('Image Opacity', 0.5);
    await app.eventually(async () => assert.equal(await page.history(), `${at + 1}/${at + 2}`));
    const opacity = Number(await app.execute(`return document.querySelector('[data-page-box="1"] .user-image-item img').style.opacity;`));
    assert.ok(opacity > 0.3 && opacity < 0.7, `opacity ${opacity}`);
    await keysThenHistory([CTRL, 'z'], `${at}/${at + 2}`);
    assert.equal(await app.execute(`return document.querySelector('[data-page-box="1"] .user-image-item img').style.opacity;`), '1');
    await keysThenHistory([CTRL, 'y'], `${at + 1}/${at + 2}`);
  });

  it('sets the resize handles 4 px outside the selected box', async () => {
    const image = '[data-page-box="1"] .user-image-item';
    const boxOf = await page.rectOf(image);
    const nw = await page.rectOf(`${image} [data-handle=resize-nw]`);
    const se = await page.rectOf(`${image} [data-handle=resize-se]`);
    assert.deepEqual(
      [nw.left - boxOf.left, nw.top - boxOf.top, se.left + se.width - (boxOf.left + boxOf.width), se.top + se.height - (boxOf.top + boxOf.height)],
      [-4, -4, 4, 4],
    );
  });

  it('says the edits are not in the exported copy', async () => {
    await app.click(await app.findByText('Export', 'header button'));
    await app.waitFor(`return document.querySelector('[data-testid=export-destination]')?.value === arguments[0];`, { args: [folder] });
    await app.click(await app.findByText('Export Now', 'button'));
    const status = await app.waitFor(`const s = document.querySelector('[data-testid=export-status]');
      return s && s.dataset.kind !== 'info' ? [s.dataset.kind, s.textContent] : null;`);
    assert.deepEqual(status, [
      'success',
      `Successfully exported PDF to: ${join(folder, 'titled_exported.pdf')}. Edits made in Edit PDF are not included: they are kept in the editor only.`,
    ]);
    await app.click(await app.find('[role=dialog][aria-label="Export Document"] button[aria-label=Close]'));
  });
});
