// Redact in the real program on figures and pages nobody drew for it: shapes
// crossing a box lose what lies under it, a box over one line leaves the next,
// boxes land where they show on turned, landscape and cropped pages, and a
// covered word leaves the rest of the file too.
// mupdf traces the paths written, poppler draws the pages and reads the text.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { A4, blackBounds, GRID_BOX, greyPage, LINES, occurrences, OPEN, pathsUnder, SECRET, SHADED_BOX, SHADED_CLEAR, SHADED_WORDS, SHAPES, shownSize, STRINGS_BOX, writeGridPdf, writeLinesPdf, writeShadedPdf, writeShapesPdf, writeStringsPdf } from '../fixtures/redact/make.mjs';
import { launchApp, scratchFolder, until } from './harness.mjs';

describe('Redact on figures, close lines and shaped pages', () => {
  let app;
  let folder;
  const files = {};
  const clickText = async (text, css = 'button') => app.click(await app.findByText(text, css));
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
    await app.importAndPick(path);
    await app.click(await app.find('[data-tool="Merge"]'));
    await app.click(await app.find('[data-tool="Redact"]'));
    await app.waitFor(`return document.querySelectorAll('[data-testid=redact-page]').length >= 1 && document.querySelector('[data-testid=redact-counter]')?.textContent.startsWith(arguments[0]) && !document.querySelector('[data-testid=redact-busy]');`, { args: [`${pages} Pages`] });
  }

  async function apply(out) {
    app.setDialogs({ pick: [out] });
    const saves = dialogsSeen('save').length;
    await app.waitFor(`return document.querySelector('[data-sonner-toast]') === null;`, { timeout: 10000 });
    // The run's console errors, to tell why one failed.
    await app.execute(`window.__errors = []; const error = console.error; console.error = (...parts) => { window.__errors.push(parts.map(String).join(' ')); error(...parts); };`);
    await clickText('Apply Redactions');
    await until(() => dialogsSeen('save').length > saves, { timeout: 10000, message: 'the save dialog was never asked for' });
    await app.waitFor(`return window.__notices.length > 0 && !document.querySelector('[data-testid=redact-busy]');`, { timeout: 60000 });
    const notices = await app.execute(`return window.__notices.splice(0);`);
    const errors = await app.execute(`return window.__errors;`);
    return errors.length > 0 ? [...notices, ...errors] : notices;
  }

  /** Redacts the box (in an A4 page's own space) on the one-page A4 document `path` into `name`; returns the written file. */
  async function redactOnA4(path, box, name) {
    await open(path, 1);
    const height = A4[1];
    await dragOnPage(0, A4, [box.left, height - box.top], [box.right, height - box.bottom]);
    const out = join(folder, name);
    assert.deepEqual(await apply(out), ['success Document redacted and saved successfully!']);
    execFileSync('qpdf', ['--check', out]);
    return out;
  }

  before(async () => {
    folder = scratchFolder('korvel-redact-');
    files.grid = await writeGridPdf(join(folder, 'Grid.pdf'));
    files.lines = join(folder, 'Lines.pdf');
    files.linesBox = await writeLinesPdf(files.lines);
    files.shapes = await writeShapesPdf(join(folder, 'Shapes.pdf'));
    files.strings = await writeStringsPdf(join(folder, 'Strings.pdf'));
    files.shaded = await writeShadedPdf(join(folder, 'Shaded.pdf'));
    app = await launchApp();
    await app.waitUntilShown();
    await app.recordNotices();
  });
  after(() => app?.quit());

  it('a figure crossing a box loses all that lay under it, though none of its points lie there', async () => {
    const out = await redactOnA4(files.grid, GRID_BOX, 'grid-redacted.pdf');
    assert.equal(pathsUnder(files.grid, GRID_BOX, { covered: false, margin: 1 }).length, 5);
    // The pointer lands on whole pixels: the box may be half a point off the figure's box, so its edges are left out of the judgement.
    assert.deepEqual(pathsUnder(out, GRID_BOX, { margin: 1 }), []);
    assert.deepEqual(JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=pages', out], { encoding: 'utf8' })).pages[0].images, [], 'the page is still drawn, not a picture');
  });

  it('a page that cannot be cut becomes its picture, drawn as it shows with the box burned in', async () => {
    const out = await redactOnA4(files.shaded, SHADED_BOX, 'shaded-redacted.pdf');
    assert.equal(JSON.parse(execFileSync('qpdf', ['--json=2', '--json-key=pages', out], { encoding: 'utf8' })).pages[0].images.length, 1);
    assert.equal(execFileSync('pdftotext', [out, '-'], { encoding: 'utf8' }).trim(), '');
    const [before, after] = [greyPage(files.shaded, folder, 72, 'shaded-before'), greyPage(out, folder, 72, 'shaded-after')];
    const at = (grey, [x, y]) => grey.at(Math.round(x), Math.round(A4[1] - y));
    const middle = [(SHADED_BOX.left + SHADED_BOX.right) / 2, (SHADED_BOX.bottom + SHADED_BOX.top) / 2];
    assert.ok(at(before, middle) > 40, 'the shading is not black where the box goes');
    assert.ok(at(after, middle) < 20, 'the box is burned in');
    // Clear of the box the picture shows the page: the band's colours and the text, not a blank page.
    for (const point of SHADED_CLEAR) assert.ok(Math.abs(at(after, point) - at(before, point)) < 40, `at ${point}: ${at(before, point)} before, ${at(after, point)} after`);
    const inked = (grey) => {
      let dark = 0;
      for (let x = 100; x < 360; x++) for (let y = 700; y < 720; y++) if (at(grey, [x, y]) < 128) dark++;
      return dark;
    };
    assert.ok(inked(after) > inked(before) * 0.7, `the words "${SHADED_WORDS}" are drawn in the picture`);
  });

  it('a box over one of two close lines takes that line and leaves the next', async () => {
    const out = await redactOnA4(files.lines, files.linesBox, 'lines-redacted.pdf');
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

  it('a covered word leaves the outlines, properties, notes, scripts, form values and metadata, and the panel says so', async () => {
    const out = await redactOnA4(files.strings, STRINGS_BOX, 'strings-redacted.pdf');
    assert.ok(occurrences(files.strings, [SECRET])[SECRET] >= 10, 'the source holds the word in each place');
    assert.deepEqual(occurrences(out, [SECRET, OPEN]), { [SECRET]: 0, [OPEN]: occurrences(files.strings, [OPEN])[OPEN] });
    assert.equal(
      await app.execute(`return document.querySelector('[data-testid=redact-cleaned]')?.textContent ?? null;`),
      'Also taken out of the file because they held covered words: XMP metadata, 1 alternate text, 1 annotation text, 2 document information entries, 1 form value, 1 outline title, 2 scripts.',
    );
  });
});
