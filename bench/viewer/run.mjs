// Time to the first drawn page of a 1,000-page document in the real program,
// against poppler's pdftoppm drawing page 1 of the same file in the same run;
// and the web process's memory as more pages are visited.
//   node bench/viewer/run.mjs [RUNS]   (after scripts/setup.sh; starts its own X server)
import { execFileSync } from 'node:child_process';
import { copyFileSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { makeDocument } from '../../tests/fixtures/viewer/make.mjs';
import { launchApp, privateDisplay, scratchFolder } from '../../tests/e2e/harness.mjs';
import { median } from '../support.mjs';

const runs = Number(process.argv[2] ?? 5);
const folder = scratchFolder('korvel-viewer-bench-');
const first = await makeDocument(join(folder, 'first.pdf'), 1000);
const second = join(folder, 'second.pdf');
copyFileSync(first, second);
console.log(`document: 1000 pages, ${(statSync(first).size / 1e6).toFixed(2)} MB`);

const poppler = [];
for (let i = 0; i < runs; i++) {
  const t = process.hrtime.bigint();
  execFileSync('pdftoppm', ['-f', '1', '-l', '1', '-r', '72', '-png', first, join(folder, 'page')]);
  poppler.push(Number(process.hrtime.bigint() - t) / 1e6);
}

// The program's web process (the page, PDF.js and its worker run there), by the X server it draws on.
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
try {
  await app.waitFor(`return document.documentElement.dataset.window === 'main' && document.visibilityState === 'visible';`);
  // Page-side clock: from the loading view's first appearance to page 1 drawn.
  await app.execute(`window.__bench = { start: 0, drawn: 0 };
    new MutationObserver(() => {
      if (document.querySelector('[data-testid=viewer-loading]') && !__bench.start) __bench.start = performance.now();
      if (__bench.start && !__bench.drawn && document.querySelector('[data-page-box="1"][data-rendered=true]')) __bench.drawn = performance.now();
    }).observe(document.body, { subtree: true, childList: true, attributes: true });`);
  const idle = webProcessKiB(screen.display);
  app.setDialogs({ pick: [[first, second]] });
  await app.click(await app.findByText('Import', 'header button'));
  await app.click(await app.findByText('Import File', 'button'));
  await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === 2;`);
  await app.click(await app.findByText('Done', 'button'));

  const ours = [];
  for (let i = 0; i < runs; i++) {
    const ms = await app.waitFor(`return __bench.drawn && __bench.drawn - __bench.start;`, { timeout: 60000 });
    ours.push(ms);
    await new Promise((r) => setTimeout(r, 500));
    if (i === runs - 1) break;
    await app.execute(`__bench.start = 0; __bench.drawn = 0;`);
    await app.click(await app.find('[data-testid=document-picker]'));
    await app.click(await app.find(`[data-testid=document-list] button[title$="/${i % 2 ? 'first' : 'second'}.pdf"]`));
  }
  const p = median(poppler);
  const o = median(ours);
  console.log(`pdftoppm, page 1 at 72 dpi (process start included): median ${p.toFixed(0)} ms over ${runs} runs`);
  console.log(`viewer, load and draw page 1 of 1000:                  median ${o.toFixed(0)} ms over ${runs} runs`);
  console.log(`ratio viewer / pdftoppm: ${(o / p).toFixed(2)}`);

  await new Promise((r) => setTimeout(r, 2000));
  const rss = [[await app.execute(`return document.querySelectorAll('[data-page-box][data-rendered=true]').length;`), webProcessKiB(screen.display)]];
  let at = 1;
  for (const visited of [25, 100, 200]) {
    // Page by page, each waited for until drawn, so every page on the way is visited.
    for (; at <= visited; at++) {
      await app.evaluate(
        `document.getElementById('pdf-page-' + args[0]).scrollIntoView({ block: 'start' });
         const box = document.querySelector('[data-page-box="' + args[0] + '"]');
         while (box.dataset.rendered !== 'true') await new Promise((r) => setTimeout(r, 10));`,
        [at],
      );
    }
    await new Promise((r) => setTimeout(r, 1500));
    const drawn = await app.execute(`return document.querySelectorAll('[data-page-box][data-rendered=true]').length;`);
    rss.push([drawn, webProcessKiB(screen.display)]);
  }
  console.log(`web process memory before any document: ${(idle / 1024).toFixed(0)} MB`);
  for (const [drawn, kib] of rss) console.log(`web process memory with ${String(drawn).padStart(3)} pages drawn: ${(kib / 1024).toFixed(0)} MB`);
  const [[d0, m0], [d1, m1]] = [rss[0], rss.at(-1)];
  console.log(`growth per drawn page: ${((m1 - m0) / 1024 / (d1 - d0)).toFixed(2)} MB (a 612 x 792 canvas holds 1.9 MB of pixels)`);
} finally {
  await app.quit();
  screen.stop();
}
