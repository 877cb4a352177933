// Redact in the real program on figures and pages nobody drew for it: shapes
// crossing a box lose what lies under it, a box over one line leaves the next,
// and boxes land where they show on turned, landscape and cropped pages.
// mupdf traces the paths written, poppler draws the pages and reads the text.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { blackBounds, GRID_BOX, greyPage, LINES, pathsUnder, SHAPES, shownSize, writeGridPdf, writeLinesPdf, writeShapesPdf } from '../fixtures/redact/make.mjs';
import { launchApp, scratchFolder } from './harness.mjs';

describe('Redact on figures, close lines and shaped pages', () => {
  let app;
  let folder;
  const files = {};
  const clickText = async (text, css = 'button') => app.click(await app.findByText(text, css));
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const dialogsSeen = (kind) => app.hostLog().filter((entry) => entry.dialog === kind);

  /**
   * Brings the page's frame into view, waits for its picture, and returns
   * where the page is drawn in the viewport: the canvas bitmap fitted into its
   * element (as object-fit: contain does), and layout pixels per point.
   */
  async function pictureOf(pageIndex, [shownWidth]) {
    const css = `[data-testid=redact-page][data-page-index="${pageIndex}"]`;
    await app.waitFor(`const f = document.querySelector(arguments[0]); if (!f) { document.querySelector('[data-testid=redact-scroll]').scrollBy(0, 400); return false; } f.scrollIntoView({ block: 'center' }); return f.querySelector('[data-rendered=true]') !== null;`, { args: [css], timeout: 30000 });
    return app.execute(
      `const canvas = document.querySelector(arguments[0]).querySelector('canvas');
       const r = canvas.getBoundingClientRect();
       const fit = Math.min(r.width / canvas.width, r.height / canvas.height);
       const perPoint = fit * (600 * (window.devicePixelRatio || 1)) / arguments[1];
       return { left: r.left + (r.width - canvas.width * fit) / 2, top: r.top + (r.height - canvas.height * fit) / 2, perPoint };`,
      [css, shownWidth],
    );
  }

  /** Drags between two points of the shown page (points from its top left; they may lie off it); returns the box drawn, in the same points. */
  async function dragOnPage(pageIndex, shown, [u1, v1], [u2, v2]) {
    const picture = await pictureOf(pageIndex, shown);
    const at = (u, v) => ({ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(picture.left + u * picture.perPoint), y: Math.round(picture.top + v * picture.perPoint) });
    const frame = `[data-testid=redact-page][data-page-index="${pageIndex}"]`;
    const count = await app.execute(`return document.querySelector(arguments[0]).querySelectorAll('[data-testid=redact-box]').length;`, [frame]);
    await app.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [at(u1, v1), { type: 'pointerDown', button: 0 }, at((u1 + u2) / 2, (v1 + v2) / 2), at(u2, v2), { type: 'pointerUp', button: 0 }] }]);
    await app.waitFor(`return document.querySelector(arguments[0]).querySelectorAll('[data-testid=redact-box]').length > arguments[1];`, { args: [frame, count] });
    const box = await app.execute(`const b = [...document.querySelector(arguments[0]).querySelectorAll('[data-testid=redact-box]')].at(-1).getBoundingClientRect(); return { left: b.left, top: b.top, right: b.right, bottom: b.bottom };`, [frame]);
    const points = (x, y) => [(x - picture.left) / picture.perPoint, (y - picture.top) / picture.perPoint];
    const [[left, top], [right, bottom]] = [points(box.left, box.top), points(box.right, box.bottom)];
    return { left, top, right, bottom };
  }

  async function open(path, pages) {
    const name = path.split('/').at(-1);
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [[path]] });
    await clickText('Import File');
    await app.waitFor(`return [...document.querySelectorAll('[data-testid=import-table] tbody tr')].some((row) => row.textContent.includes(arguments[0]));`, { args: [name] });
    await clickText('Done');
    await app.pickDocument(name);
    await app.click(await app.find('[data-tool="Merge"]'));
    await app.click(await app.find('[data-tool="Redact"]'));
    await app.waitFor(`return document.querySelectorAll('[data-testid=redact-page]').length >= 1 && document.querySelector('[data-testid=redact-counter]')?.textContent.startsWith(arguments[0]) && !document.querySelector('[data-testid=redact-busy]');`, { args: [`${pages} Pages`] });
  }

  async function apply(out) {
    app.setDialogs({ pick: [out] });
    const saves = dialogsSeen('save').length;
    await app.waitFor(`return document.querySelector('[data-sonner-toast]') === null;`, { timeout: 10000 });
    await clickText('Apply Redactions');
    for (let i = 0; dialogsSeen('save').length === saves; i++) {
      assert.ok(i < 200, 'the save dialog was never asked for');
      await sleep(50);
    }
    await app.waitFor(`return window.__notices.length > 0 && !document.querySelector('[data-testid=redact-busy]');`, { timeout: 60000 });
    return app.execute(`return window.__notices.splice(0);`);
  }

  before(async () => {
    folder = scratchFolder('korvel-redact-');
    files.grid = await writeGridPdf(join(folder, 'Grid.pdf'));
    files.lines = join(folder, 'Lines.pdf');
    files.linesBox = await writeLinesPdf(files.lines);
    files.shapes = await writeShapesPdf(join(folder, 'Shapes.pdf'));
    app = await launchApp();
    await app.waitUntilShown();
    await app.recordNotices();
  });
  after(() => app?.quit());

  it('a figure crossing a box loses all that lay under it, though none of its points lie there', async () => {
    await open(files.grid, 1);
    const height = 841.89;
    await dragOnPage(0, [595.28, height], [GRID_BOX.left, height - GRID_BOX.top], [GRID_BOX.right, height - GRID_BOX.bottom]);
    const out = join(folder, 'grid-redacted.pdf');
    assert.deepEqual(await apply(out), ['success Document redacted and saved successfully!']);
    execFileSync('qpdf', ['--check', out]);
    assert.equal(pathsUnder(files.grid, GRID_BOX, { covered: false, margin: 1 }).length, 5);
    // The pointer lands on whole pixels: the box may be half a point off the figure's box, so its edges are left out of the judgement.
    assert.deepEqual(pathsUnder(out, GRID_BOX, { margin: 1 }), []);
    assert.deepEqual(JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=pages', out], { encoding: 'utf8' })).pages[0].images, [], 'the page is still drawn, not a picture');
  });

  it('a box over one of two close lines takes that line and leaves the next', async () => {
    await open(files.lines, 1);
    const height = 841.89;
    const box = files.linesBox;
    await dragOnPage(0, [595.28, height], [box.left, height - box.top], [box.right, height - box.bottom]);
    const out = join(folder, 'lines-redacted.pdf');
    assert.deepEqual(await apply(out), ['success Document redacted and saved successfully!']);
    const text = execFileSync('pdftotext', [out, '-'], { encoding: 'utf8' });
    assert.doesNotMatch(text, /Bytecode|register/);
    assert.match(text, new RegExp(LINES[1]));
  });

  it('boxes land where they are drawn, within half a point at every corner, on landscape, turned and cropped pages', async () => {
    await open(files.shapes, SHAPES.length);
    const drawn = [];
    for (const [i, shape] of SHAPES.entries()) {
      const shown = shownSize(shape);
      // From above the page (in the frame's margin) into it; elsewhere a box well inside the page, off its centre.
      const from = shape.name.includes('above') ? [100, -60] : [shown[0] * 0.3, shown[1] * 0.35];
      drawn.push(await dragOnPage(i, shown, from, [shown[0] * 0.6, shown[1] * 0.6]));
    }
    const above = drawn.at(-1);
    assert.ok(Math.abs(above.top) < 0.01, `a box dragged from above the page starts at its top edge: ${above.top}`);
    const out = join(folder, 'shapes-redacted.pdf');
    assert.deepEqual(await apply(out), ['success Document redacted and saved successfully!']);
    const dpi = 288;
    SHAPES.forEach((shape, i) => {
      const applied = blackBounds(greyPage(out, folder, dpi, `shape${i}`, i + 1), dpi, 128);
      const apart = Math.max(...['left', 'top', 'right', 'bottom'].map((side) => Math.abs(applied[side] - drawn[i][side])));
      assert.ok(apart <= 0.5, `${shape.name}: drawn ${JSON.stringify(drawn[i])}, applied ${JSON.stringify(applied)}`);
    });
  });
});
