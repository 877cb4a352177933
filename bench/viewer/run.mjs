// The document viewer in the real program against poppler in the same run:
//  1. page 1 drawn after picking a document of 30 to 3,464 pages, next to
//     pdftoppm drawing page 1 of the same file, and how the ratio grows;
//  2. the web process's memory after scrolling page by page through 1,000
//     pages of the pgf/TikZ manual (texlive-pictures-doc; the 1,158-page
//     document where it is missing) at 100 % and again at 200 %, and once the
//     view has rested back on page 1; the time each page takes to be drawn
//     after its scroll, beside pdftoppm drawing the same pages at the same
//     resolution; and far jumps across the document;
//  3. the first card and the first row of the page grid ("Split") of the 3,464-page
//     document and of the manual of step 2;
//  4. a search with thousands of hits in the document of step 2, beside
//     pdftotext | grep, with the longest the window went without a frame.
// Step 2 runs in a program of its own, so that its memory is that document's;
// at its end a short document is shown instead, long enough for the manual to be closed.
//   node bench/viewer/run.mjs [RUNS] [PAGES] [STEPS] [DOCUMENT]   (after scripts/setup.sh; starts its own X server;
//   PAGES: how many pages step 2 walks, 1,000 unless given; STEPS: some of
//   first-page,grid,walk,search, comma-separated, all unless given; DOCUMENT:
//   the real document of steps 2 to 4, the pgf manual unless given, such as
//   /usr/share/doc/texlive-doc/latex/l3kernel/source3.pdf)
// The long documents are pages of the installed manuals repeated with qpdf;
// where the manuals are missing, generated documents take their place.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { basename, join } from 'node:path';
import { makeDocument } from '../../tests/fixtures/viewer/make.mjs';
import { launchApp, privateDisplay, scratchFolder } from '../../tests/e2e/harness.mjs';
import { median } from '../support.mjs';

const runs = Number(process.argv[2] ?? 5);
const walkedPages = Number(process.argv[3] ?? 1000);
const STEPS = ['first-page', 'grid', 'walk', 'search'];
const steps = new Set((process.argv[4] ?? STEPS.join(',')).split(','));
for (const step of steps) if (!STEPS.includes(step)) throw new Error(`no step "${step}"; the steps: ${STEPS.join(', ')}`);
const REAL_DOCUMENT = process.argv[5] ?? '/usr/share/doc/texlive-doc/generic/pgf/pgfmanual.pdf';
const folder = scratchFolder('korvel-viewer-bench-');
const MANUALS = ['/usr/share/doc/gnuplot/gnuplot.pdf', '/usr/share/doc/octave/octave.pdf', '/usr/share/doc/r-doc-pdf/manual/refman.pdf'];
const [gnuplot, octave, refman] = MANUALS;
const haveManuals = MANUALS.every((path) => existsSync(path));

const pagesOf = (path) => Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [path], { encoding: 'utf8' }))[1]);

/** A document of `pages` pages cut from the manuals, each used whole as often as it fits. */
async function documentOf(pages, name) {
  const path = join(folder, name);
  if (!haveManuals) return makeDocument(path, pages);
  const pieces = [];
  let left = pages;
  for (const source of [refman, octave, gnuplot].flatMap((p) => [p, p])) {
    if (left === 0) break;
    const count = pagesOf(source);
    const take = Math.min(count, left);
    pieces.push(source, `1-${take}`);
    left -= take;
  }
  execFileSync('qpdf', ['--empty', '--pages', ...pieces, '--', path]);
  return path;
}

const sizes = [30, 311, 1158, 3464];
const documents = [];
for (const pages of sizes) {
  const path = await documentOf(pages, `doc-${pages}.pdf`);
  documents.push({ pages, path, name: `doc-${pages}.pdf`, mb: statSync(path).size / 1e6 });
}
const scrollDoc = existsSync(REAL_DOCUMENT)
  ? { pages: pagesOf(REAL_DOCUMENT), path: REAL_DOCUMENT, name: basename(REAL_DOCUMENT), mb: statSync(REAL_DOCUMENT).size / 1e6 }
  : documents.find((d) => d.pages === 1158);
console.log(`documents: ${documents.map((d) => `${d.pages} pages (${d.mb.toFixed(1)} MB)`).join(', ')}${haveManuals ? ', from the installed manuals' : ', generated'}`);

function pdftoppmMs(path) {
  const t = process.hrtime.bigint();
  execFileSync('pdftoppm', ['-f', '1', '-l', '1', '-r', '72', '-png', path, join(folder, 'page')]);
  return Number(process.hrtime.bigint() - t) / 1e6;
}

// The program's web process (the page, PDF.js and its worker run there), by the X server it draws on.
function webProcessMB(display) {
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
  return total / 1024;
}

// WebKitWebDriver now and then fails to hand back a page script's answer on a busy machine: try once more.
async function retried(step) {
  try {
    return await step();
  } catch (error) {
    if (!/Could not parse script result/.test(String(error))) throw error;
    return step();
  }
}

const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * q))];
const ms = (value) => `${value.toFixed(0)} ms`;

let screen = null;
let app = null;
/** A fresh program with `docs` imported; gives its web process's memory before the import. */
async function openApp(docs) {
  screen = await privateDisplay();
  app = await launchApp({ env: { DISPLAY: screen.display } });
  await app.waitUntilShown();
  const before = webProcessMB(screen.display);
  app.setDialogs({ pick: [docs.map((d) => d.path)] });
  await app.click(await app.findByText('Import', 'header button'));
  await app.click(await app.findByText('Import File', 'button'));
  await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === arguments[0];`, { args: [docs.length] });
  await app.click(await app.findByText('Done', 'button'));
  return before;
}
async function closeApp() {
  await app?.quit();
  screen?.stop();
  app = screen = null;
}

const load = () => `load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`;
console.log(`${load()} at the start`);
try {
  // The manual too, for its page grid.
  if (steps.has('first-page') || steps.has('grid')) await openApp(documents.some((d) => d.path === scrollDoc.path) ? documents : [...documents, scrollDoc]);

  // 1. Page 1, document by document in turn, on a page-side clock from the pick to page 1 drawn.
  const pickAndDraw = (name) =>
    app.evaluate(
      `const button = [...document.querySelectorAll('[data-testid=document-list] button')].find((b) => b.title.endsWith('/' + args[0]));
       if (!button) {
         document.querySelector('[data-testid=document-picker]').click();
         await new Promise((r) => setTimeout(r, 100));
       }
       const pick = [...document.querySelectorAll('[data-testid=document-list] button')].find((b) => b.title.endsWith('/' + args[0]));
       const start = performance.now();
       pick.click();
       // The page box of the new document: the old one goes while the new one loads.
       await new Promise((r) => setTimeout(r, 0));
       for (;;) {
         const label = document.querySelector('[data-testid=page-label]')?.textContent ?? '';
         if (label.startsWith(args[1] + ' Pages') && document.querySelector('[data-page-box="1"][data-rendered=true]')) break;
         await new Promise((r) => requestAnimationFrame(r));
       }
       return performance.now() - start;`,
      [name, [...documents, scrollDoc].find((d) => d.name === name).pages],
    );
  // The manual of step 2 as well, after the documents whose growth is measured.
  const firstPageDocs = documents.some((d) => d.path === scrollDoc.path) ? documents : [...documents, scrollDoc];
  const ours = new Map(firstPageDocs.map((d) => [d.name, []]));
  const theirs = new Map(firstPageDocs.map((d) => [d.name, []]));
  if (steps.has('first-page')) {
    for (let run = 0; run < runs; run++) {
      for (const doc of firstPageDocs) {
        theirs.get(doc.name).push(pdftoppmMs(doc.path));
        ours.get(doc.name).push(await retried(() => pickAndDraw(doc.name)));
        await new Promise((r) => setTimeout(r, 300));
      }
    }
    console.log('\npage 1 drawn after picking the document (median of %d; pdftoppm -f 1 -l 1 -r 72, process start included)', runs);
    console.log('pages | MB   | program  | pdftoppm | ratio');
    const ratios = [];
    for (const doc of firstPageDocs) {
      const o = median(ours.get(doc.name));
      const p = median(theirs.get(doc.name));
      if (documents.includes(doc)) ratios.push(o / p);
      console.log(`${String(doc.pages).padStart(5)} | ${doc.mb.toFixed(1).padStart(4)} | ${ms(o).padStart(8)} | ${ms(p).padStart(8)} | ${(o / p).toFixed(1)}`);
    }
    console.log(`ratio growth from ${sizes[0]} to ${sizes.at(-1)} pages: x${(ratios.at(-1) / ratios[0]).toFixed(2)} (aim: within 3 and flat)`);
  }

  const setZoom = (label, key) =>
    app.evaluate(
      `for (let i = 0; i < 12 && document.querySelector('[data-testid=zoom-level]').textContent !== args[0]; i++) {
         window.dispatchEvent(new KeyboardEvent('keydown', { key: args[1], ctrlKey: true, bubbles: true }));
         await new Promise((r) => setTimeout(r, 50));
       }
       return document.querySelector('[data-testid=zoom-level]').textContent;`,
      [label, key],
    );
  // 3. The first card and the first row of the page grids ("Split", "Arrange Pages") of the longest
  // document and of the manual of step 2, from the tool's click, beside pdftoppm drawing the same pages.
  const firstRow = (tool, gridId) =>
    app.evaluate(
      `const start = performance.now();
       let card = null;
       document.querySelector('[data-tool="' + args[0] + '"]').click();
       const drawn = (c) => c.dataset.rendered === 'true' || c.querySelector('[data-rendered=true]') !== null;
       for (;;) {
         const grid = document.querySelector('[data-testid=' + args[1] + ']');
         const cards = grid ? [...grid.children] : [];
         const top = cards[0]?.getBoundingClientRect().top;
         const row = cards.filter((c) => c.getBoundingClientRect().top === top);
         if (card === null && row.some(drawn)) card = performance.now() - start;
         if (row.length > 0 && row.every(drawn)) return [card, performance.now() - start, row.length];
         await new Promise((r) => requestAnimationFrame(r));
       }`,
      [tool, gridId],
    );
  const GRIDS = [['Split', 'page-grid'], ['Arrange Pages', 'arrange-grid']];
  if (steps.has('grid')) {
    for (const doc of [documents.at(-1), scrollDoc]) {
      for (const [tool, gridId] of GRIDS) {
        await pickAndDraw(doc.name);
        const cardTimes = [];
        const rowTimes = [];
        const reference = [];
        let columns = 0;
        for (let run = 0; run < runs; run++) {
          const t = process.hrtime.bigint();
          execFileSync('pdftoppm', ['-f', '1', '-l', '4', '-scale-to', '300', '-png', doc.path, join(folder, 'row')]);
          reference.push(Number(process.hrtime.bigint() - t) / 1e6);
          const [card, row, count] = await firstRow(tool, gridId);
          cardTimes.push(card);
          rowTimes.push(row);
          columns = count;
          await app.click(await app.find('[data-tool="Edit PDF"]'));
          await app.waitFor(`return document.querySelector('[data-page-box="1"][data-rendered=true]') !== null;`, { timeout: 120000 });
        }
        console.log(`\npage grid of ${doc.name}, ${doc.pages} pages ("${tool}"), from the tool's click (aim: the first row within 1 s); ${load()}`);
        console.log(`  program: first card median ${ms(median(cardTimes))}, first row of ${columns} median ${ms(median(rowTimes))} over ${runs}`);
        console.log(`  pdftoppm drawing pages 1-4 at 300 px: median ${ms(median(reference))}; row ratio ${(median(rowTimes) / median(reference)).toFixed(1)}`);
      }
    }
  }
  // 2. Memory and drawing while scrolling page by page, at 100 % and at 200 %, in a
  // fresh program that has opened only the document it scrolls through.
  await closeApp();
  if (steps.has('walk') || steps.has('search')) {
    // With a short document beside it, shown at the end: the manual is then let go of.
    const other = documents[0];
    const idle = await openApp([scrollDoc, other]);
    await retried(() => pickAndDraw(scrollDoc.name));
    // Waits for the column's scroll event after a move, so that the view has taken the new place before
    // it is looked at: painted without compositing, a frame can come before the event.
    const SCROLLED = `const scrolled = () => new Promise((resolve) => {
           const done = () => { column.removeEventListener('scroll', done); resolve(); };
           column.addEventListener('scroll', done);
           setTimeout(done, 500);
         });`;
    // Scrolls down one page at a time, page n to the view's top, and waits until every page in view is drawn.
    const stepThrough = (from, to) =>
      app.evaluate(
        `const column = document.querySelector('[data-testid=page-column]');
         const times = [];
         ${SCROLLED}
         const drawnInView = () => {
           const view = column.getBoundingClientRect();
           return [...column.querySelectorAll('[data-page-box]')].every((box) => {
             const r = box.getBoundingClientRect();
             return r.bottom <= view.top || r.top >= view.bottom || box.dataset.rendered === 'true';
           });
         };
         for (let n = args[0]; n <= args[1]; n++) {
           // Page n - 1 stands at the view's top: one page further down.
           const before = document.getElementById('pdf-page-' + (n - 1));
           const start = performance.now();
           const holder = document.getElementById('pdf-page-' + n);
           const moved = scrolled();
           if (before) column.scrollTop += before.getBoundingClientRect().height;
           else if (holder) holder.scrollIntoView({ block: 'start' });
           else throw new Error('neither page ' + n + ' nor the one before is mounted: ' + document.querySelector('[data-testid=page-list]').dataset.mounted + ' at ' + column.scrollTop);
           await moved;
           await new Promise((r) => requestAnimationFrame(r));
           // Until page n is mounted and every page in view is drawn.
           while (!document.querySelector('[data-page-box="' + n + '"]') || !drawnInView()) await new Promise((r) => setTimeout(r, 2));
           times.push(performance.now() - start);
         }
         return times;`,
        [from, to],
      );
    const jumps = (count, seed) =>
      app.evaluate(
        `const column = document.querySelector('[data-testid=page-column]');
         const times = [];
         let seed = args[1];
         const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
         ${SCROLLED}
         const inView = (box) => {
           const view = column.getBoundingClientRect();
           const r = box.getBoundingClientRect();
           return r.bottom > view.top && r.top < view.bottom;
         };
         for (let i = 0; i < args[0]; i++) {
           const start = performance.now();
           const moved = scrolled();
           column.scrollTop = random() * (column.scrollHeight - column.clientHeight);
           await moved;
           await new Promise((r) => requestAnimationFrame(r));
           // Until the labelled page stands in the view, drawn, as does every other page there.
           for (;;) {
             const label = document.querySelector('[data-testid=page-label]').textContent;
             const page = /Page (\\d+)/.exec(label)[1];
             const box = document.querySelector('[data-page-box="' + page + '"]');
             const shown = [...column.querySelectorAll('[data-page-box]')].filter(inView);
             if (box && inView(box) && shown.every((b) => b.dataset.rendered === 'true')) break;
             await new Promise((r) => setTimeout(r, 2));
           }
           times.push(performance.now() - start);
           await new Promise((r) => setTimeout(r, 100));
         }
         return times;`,
        [count, seed],
      );
    const visit = Math.min(walkedPages, scrollDoc.pages - 2);
    const memory = [['document open, page 1 drawn', webProcessMB(screen.display)]];
    const drawTimes = [];
    // poppler drawing the same pages one by one at the zoom's resolution: the median page.
    const popplerPageMs = (dpi) => {
      const times = [];
      for (let n = 2; n <= visit; n += Math.max(1, Math.floor(visit / 60))) {
        const t = process.hrtime.bigint();
        execFileSync('pdftoppm', ['-f', String(n), '-l', String(n), '-r', String(dpi), '-png', scrollDoc.path, join(folder, 'next')]);
        times.push(Number(process.hrtime.bigint() - t) / 1e6);
      }
      return median(times);
    };
    for (const [label, key, dpi] of steps.has('walk') ? [['100%', '-', 72], ['200%', '=', 144]] : []) {
      await setZoom(label, key);
      await app.execute(`document.querySelector('[data-testid=page-column]').scrollTop = 0;`);
      await new Promise((r) => setTimeout(r, 500));
      const times = [];
      // In pieces: one page-side script may run for 30 s at most, and a page of the manual may take seconds.
      for (let n = 1; n <= visit; n += 5) times.push(...(await retried(() => stepThrough(n, Math.min(visit, n + 4)))));
      await new Promise((r) => setTimeout(r, 1500));
      memory.push([`after ${visit} pages page by page at ${label}`, webProcessMB(screen.display)]);
      const far = [];
      for (let i = 0; i < 6; i++) far.push(...(await retried(() => jumps(5, 7 + i * 7919))));
      drawTimes.push([label, times, far, popplerPageMs(dpi), dpi]);
      memory.push([`after 30 far jumps at ${label}`, webProcessMB(screen.display)]);
    }
    // Back on page 1 and resting: what the view holds then should fall back towards the start.
    await app.execute(`document.querySelector('[data-testid=page-column]').scrollTop = 0;`);
    for (const wait of steps.has('walk') ? [5, 30] : []) {
      await new Promise((r) => setTimeout(r, (wait === 5 ? 5 : 25) * 1000));
      memory.push([`back on page 1, resting ${wait} s`, webProcessMB(screen.display)]);
    }
    // 4. A search with thousands of hits, from the Enter key to the count shown, with the
    // longest the window went without a frame meanwhile, beside pdftotext | grep.
    const QUERY = 'node';
    if (steps.has('search')) {
      await app.click(await app.find('[data-tool="Search"]'));
      await app.waitFor(`return document.querySelector('[data-testid=search-input]') !== null;`);
      await app.type(await app.find('[data-testid=search-input]'), QUERY);
      await app.execute(`window.__gaps = []; let last = performance.now();
        const tick = (now) => { window.__gaps.push(now - last); last = now; if (!window.__stopFrames) requestAnimationFrame(tick); };
        requestAnimationFrame(tick); window.__searchStart = performance.now();`);
      await app.keys(['\uE007']);
      await app.waitFor(`return document.querySelector('[data-testid=search-count]') !== null;`, { timeout: 600000 });
      const [searchMs, longestGap, found] = await app.execute(`window.__stopFrames = true;
        return [performance.now() - window.__searchStart, Math.max(...window.__gaps), document.querySelector('[data-testid=search-count]').textContent];`);
      const grepStart = process.hrtime.bigint();
      const grepped = execFileSync('sh', ['-c', `pdftotext '${scrollDoc.path}' - | grep -o -i '${QUERY}' | wc -l`], { encoding: 'utf8' }).trim();
      const grepMs = Number(process.hrtime.bigint() - grepStart) / 1e6;
      console.log(`\nsearch for "${QUERY}" in ${scrollDoc.name} (aim: within 1.5x pdftotext | grep, the window answering within 100 ms)`);
      console.log(`  program: ${ms(searchMs)}, ${found}; longest time without a frame ${ms(longestGap)}`);
      console.log(`  pdftotext | grep -o -i: ${ms(grepMs)}, ${grepped} hits; ratio ${(searchMs / grepMs).toFixed(1)}`);
    }
    if (steps.has('walk')) {
      // Past the rest of a document nobody shows: it is closed.
      await retried(() => pickAndDraw(other.name));
      await new Promise((r) => setTimeout(r, 40000));
      memory.push([`${other.pages}-page document shown for 40 s instead`, webProcessMB(screen.display)]);
      console.log(`\nweb process memory (RSS; aim under 600 MB, back within 100 MB of the open document at rest), ${scrollDoc.name}, ${scrollDoc.pages} pages, ${visit} walked`);
      console.log(`  before any document: ${idle.toFixed(0)} MB`);
      for (const [label, mb] of memory) console.log(`  ${label}: ${mb.toFixed(0)} MB`);
      console.log('\npage drawn after its scroll (aim: the next page within 1.5x pdftoppm at the same resolution)');
      for (const [label, times, far, poppler, dpi] of drawTimes) {
        console.log(`  ${label}, next page: median ${ms(median(times))}, 90th ${ms(quantile(times, 0.9))}, worst ${ms(Math.max(...times))} over ${times.length}`);
        console.log(`  ${label}, pdftoppm -r ${dpi} of one page (process start included): median ${ms(poppler)}; ratio ${(median(times) / poppler).toFixed(1)}`);
        console.log(`  ${label}, far jump:  median ${ms(median(far))}, 90th ${ms(quantile(far, 0.9))}, worst ${ms(Math.max(...far))} over ${far.length}`);
      }
      console.log(`${load()} at the end`);
    }
  }
} finally {
  await closeApp();
}
