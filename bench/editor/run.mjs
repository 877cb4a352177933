// The 20-step drag of the image-opacity slider in the real program, on
// documents of 6, 60 and 600 pages: how long the window is busy from the press
// to the frame after the last step, how many undo steps it leaves, and how much
// the web process grows. Once with nothing selected (no page changes: no step),
// once with an image selected on page 1 (one step for the whole drag). There
// is no outside tool for this gesture: the reference is the same drag on the
// smallest document, and the ratios say how the cost grows with the size.
//   node bench/editor/run.mjs [RUNS]   (after scripts/setup.sh; starts its own X server)
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { writeFlatPng } from '../../tests/fixtures/items/png.mjs';
import { makeDocument } from '../../tests/fixtures/viewer/make.mjs';
import { launchApp, privateDisplay, scratchFolder } from '../../tests/e2e/harness.mjs';
import { pageDriver } from '../../tests/e2e/pageDriver.mjs';
import { median } from '../support.mjs';

const runs = Number(process.argv[2] ?? 5);
const SIZES = [6, 60, 600];
const STEPS = 20;
const folder = scratchFolder('korvel-editor-bench-');
const files = [];
for (const pages of SIZES) files.push(await makeDocument(join(folder, `doc${pages}.pdf`), pages));
const picture = writeFlatPng(join(folder, 'mark.png'), 120, 80, [20, 120, 200]);

function webProcessKiB(display) {
  let total = 0;
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      if (!readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      if (!readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`DISPLAY=${display}`)) continue;
      total += Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
    } catch {
      // the process ended meanwhile
    }
  }
  return total;
}

const screen = await privateDisplay();
const app = await launchApp({ env: { DISPLAY: screen.display } });
const page = pageDriver(app);
const results = {};
try {
  await app.waitUntilShown();
  app.setDialogs({ pick: [files] });
  await app.click(await app.findByText('Import', 'header button'));
  await app.click(await app.findByText('Import File', 'button'));
  await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === ${files.length};`);
  await app.click(await app.findByText('Done', 'button'));
  // Page-side clock: the press on the slider, then the frame after its last input.
  // Busy time: from each step's input event to the next task, so its handlers, the
  // store's work and the render that follows are all inside.
  await app.execute(`window.__drag = { start: 0, inputs: 0, end: 0, busy: 0 };
    const tick = new MessageChannel();
    let stepStart = 0;
    tick.port1.onmessage = () => (__drag.busy += performance.now() - stepStart);
    document.addEventListener('pointerdown', (e) => {
      if (e.target.matches?.('input[aria-label="Image Opacity"]')) Object.assign(__drag, { start: performance.now(), inputs: 0, end: 0, busy: 0 });
    }, true);
    document.addEventListener('input', (e) => {
      if (!e.target.matches?.('input[aria-label="Image Opacity"]')) return;
      stepStart = performance.now();
      tick.port2.postMessage(0);
      if (++__drag.inputs === ${STEPS}) requestAnimationFrame(() => requestAnimationFrame(() => (__drag.end = performance.now())));
    }, true);`);

  async function drag(rightToLeft) {
    await app.execute(`document.querySelector('input[aria-label="Image Opacity"]').scrollIntoView({ block: 'center' });`);
    const slider = await page.rectOf('input[aria-label="Image Opacity"]');
    const y = Math.round(slider.top + slider.height / 2);
    const x = (fraction) => Math.round(slider.left + 6 + (slider.width - 12) * fraction);
    // Twenty positions a few percent apart, each a new value.
    const at = Array.from({ length: STEPS + 1 }, (_, i) => x(rightToLeft ? 1 - (i * 0.04) : 1 - (STEPS - i) * 0.04));
    await app.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', origin: 'viewport', x: at[0], y },
      { type: 'pointerDown', button: 0 },
      ...at.slice(1).map((px) => ({ type: 'pointerMove', origin: 'viewport', x: px, y })),
      { type: 'pointerUp', button: 0 },
    ] }]);
    await app.waitFor(`return __drag.end > 0;`, { timeout: 120000 });
    return app.execute(`return [__drag.end - __drag.start, __drag.busy];`);
  }

  for (const pages of SIZES) {
    await app.pickDocument(`doc${pages}.pdf`);
    await app.waitFor(`return document.querySelector('[data-testid=page-label]')?.textContent.startsWith('${pages} Pages')
      && document.querySelector('[data-page-box="1"][data-rendered=true]') !== null;`, { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 1500));
    for (const selected of [false, true]) {
      if (selected) {
        app.setDialogs({ pick: [[picture]] });
        await app.click(await app.findByText('Add Image', 'button'));
        await app.waitFor(`return document.querySelector('[data-page-box="1"] .user-image-item img')?.complete === true;`);
      } else {
        await page.click(await page.onPage(20, 20));
      }
      const before = await page.history();
      const times = [];
      const busy = [];
      const grown = [];
      for (let run = 0; run < runs; run++) {
        await new Promise((r) => setTimeout(r, 500));
        const memoryBefore = webProcessKiB(screen.display);
        const [wall, handled] = await drag(run % 2 === 0);
        await new Promise((r) => setTimeout(r, 500));
        grown.push((webProcessKiB(screen.display) - memoryBefore) / 1024);
        times.push(wall);
        busy.push(handled);
      }
      const after = await page.history();
      results[`${pages}/${selected}`] = { ms: median(times), busy: median(busy) };
      console.log(
        `${String(pages).padStart(3)} pages, ${selected ? 'image selected' : 'nothing selected'}: press to last frame median ${median(times).toFixed(0)} ms ` +
          `(min ${Math.min(...times).toFixed(0)}, max ${Math.max(...times).toFixed(0)}), busy median ${median(busy).toFixed(1)} ms, ` +
          `over ${runs} drags of ${STEPS} steps; history ${before} -> ${after}; web process per drag median ${median(grown).toFixed(1)} MB (max ${Math.max(...grown).toFixed(1)})`,
      );
    }
  }
  for (const selected of [false, true]) {
    const base = results[`${SIZES[0]}/${selected}`];
    const growth = SIZES.slice(1).map(
      (pages) =>
        `${pages}/${SIZES[0]} pages: press to frame ${(results[`${pages}/${selected}`].ms / base.ms).toFixed(2)}, busy ${(results[`${pages}/${selected}`].busy / base.busy).toFixed(2)}`,
    );
    console.log(`ratio of medians, ${selected ? 'image selected' : 'nothing selected'}: ${growth.join('; ')}`);
  }
} finally {
  await app.quit();
  screen.stop();
}
