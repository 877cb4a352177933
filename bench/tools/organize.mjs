// Split, Extract Pages, Arrange Pages and Merge where the user waits, on real
// manuals: the real program under Xvfb, started by the event its panel's button
// sends and timed to the message box that reports the outcome; beside it, in
// the same round, qpdf doing the same job. Rounds alternate the two, so the
// machine's drift touches both alike. Run from the project root, with DISPLAY
// naming an X server and the program built:
//
//     node bench/tools/organize.mjs [runs] [file.pdf ...]      (default: 3 runs; the manuals below that exist)
//
// KORVEL_BEFORE may name another build of the program (an earlier one, copied
// aside): it then runs each job too, in the same rounds, for a before and after.
//
// The first file, and any of at most SHORT pages, is also split into single
// pages: "extract all" writes one file per page, as Extract "separate" with
// every page picked does. A generated 5-page file gives the fixed cost of a
// small job.

import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { launchApp, scratchFolder } from '../../tests/e2e/harness.mjs';
import { median, runTool } from '../support.mjs';

const RUNS = Number(process.argv[2] ?? 3);
const BEFORE = process.env.KORVEL_BEFORE;
const MANUALS = [
  '/usr/share/doc/texlive-doc/generic/pgf/pgfmanual.pdf',
  '/usr/share/doc/gnuplot/gnuplot.pdf',
  '/usr/share/doc/texlive-doc/latex/ctex/ctex.pdf',
  '/usr/share/doc/texlive-doc/latex/base/clsguide.pdf',
  // Never tuned on: the LaTeX kernel's sources, 1,221 pages of links.
  '/usr/share/doc/texlive-doc/latex/base/source2e.pdf',
];
// With the manuals, a merge of five documents.
const MERGE_EXTRA = ['/usr/share/doc/texlive-doc/latex/base/clsguide.pdf', '/usr/share/doc/texlive-doc/latex/base/usrguide.pdf'];
const files = process.argv.length > 3 ? process.argv.slice(3) : MANUALS.filter((path) => existsSync(path));

const note = (text) => process.stderr.write(`${text}\n`);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const folder = scratchFolder('korvel-bench-organize-');
const outputs = (name) => {
  const path = join(folder, name);
  rmSync(path, { recursive: true, force: true });
  mkdirSync(path);
  return path;
};
const pagesOf = (path) => Number(runTool('qpdf', ['--show-npages', path]).trim());

async function smallDocument() {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= 5; n++) doc.addPage().drawText(`Small document, page ${n}`, { x: 50, y: 700, size: 14, font });
  const path = join(folder, 'small.pdf');
  writeFileSync(path, await doc.save());
  return path;
}

const send = (name, detail) => `document.dispatchEvent(new CustomEvent(${JSON.stringify(name)}, { detail: ${JSON.stringify(detail ?? null)} }));`;

/** Time from the event to the next message box, which must start with `expected`. */
async function programRun(app, script, expected) {
  const seen = app.hostLog().filter((entry) => entry.dialog === 'message').length;
  const begun = performance.now();
  await app.execute(script);
  for (;;) {
    const messages = app.hostLog().filter((entry) => entry.dialog === 'message');
    if (messages.length > seen) {
      const ms = performance.now() - begun;
      const { message } = messages[seen];
      if (!message.startsWith(expected)) throw new Error(`the program said: ${message}`);
      return ms;
    }
    await sleep(20);
  }
}

const timed = (work) => {
  const start = performance.now();
  work();
  return performance.now() - start;
};

const rows = [];
/**
 * A warm-up of each, then RUNS rounds of every program (the one built here as
 * "after", KORVEL_BEFORE's as "before") and qpdf in turn, each round starting
 * with the next one: a program still busy after its message (ending its
 * worker, drawing) slows whichever runs after it, and that is never the same
 * one. `program(app)` runs the job once in that app and resolves with its time.
 */
async function measure(label, pages, apps, program, reference) {
  const runners = [...Object.entries(apps).map(([key, app]) => [key, () => program(app)]), ['qpdf', async () => timed(reference)]];
  const times = Object.fromEntries(runners.map(([key]) => [key, []]));
  for (let round = 0; round <= RUNS; round++) {
    for (let k = 0; k < runners.length; k++) {
      const [key, run] = runners[(round + k) % runners.length];
      const ms = await run();
      if (round > 0) times[key].push(ms);
    }
  }
  const row = { label, pages, ...Object.fromEntries(Object.entries(times).map(([key, list]) => [key, median(list)])) };
  note(`${label}: ${Object.keys(times).map((key) => `${key} ${row[key].toFixed(0)} ms`).join(', ')}`);
  rows.push(row);
  return row;
}

/** The programs to compare, each started with the files imported. */
async function openApps(paths) {
  const apps = {};
  if (BEFORE) apps.before = await openApp(paths, BEFORE);
  apps.after = await openApp(paths);
  return apps;
}

const quitAll = (apps) => Promise.all(Object.values(apps).map((app) => app.quit()));
const eachApp = (apps, step) => Promise.all(Object.values(apps).map(step));

async function openApp(paths, program) {
  const app = await launchApp(program ? { program } : {});
  // On a loaded machine the window takes longer to show than a test allows.
  await app.waitFor(`return document.documentElement.dataset.window === 'main' && document.visibilityState === 'visible';`, { timeout: 180000 });
  await app.importDocuments(paths);
  return app;
}

async function openTool(app, tool, ready) {
  await app.click(await app.find(`[data-tool="${tool}"]`));
  await app.waitFor(`return ${ready};`, { timeout: 300000 });
}

const countsShow = (pages) => `document.querySelector('[data-testid=page-counts]')?.textContent.startsWith('Total Pages: ${pages}')`;

async function benchDocument(path, everything) {
  const name = basename(path, '.pdf');
  const pages = pagesOf(path);
  const apps = await openApps([path]);
  try {
    await eachApp(apps, (app) => openTool(app, 'Split', countsShow(pages)));
    const split = (label, config, expected, reference) =>
      measure(`${name} split ${label}`, pages, apps, (app) => {
        app.setDialogs({ pick: [[outputs('program-split')]] });
        return programRun(app, send('start-split', { rangeInput: '', everyN: 2, filenamePattern: '[basename]_part_[n]', ...config }), expected);
      }, reference);
    await split('5-page range', { mode: 'range', rangeInput: '1-5' }, 'Successfully split into 1 file', () =>
      runTool('qpdf', ['--empty', '--pages', path, '1-5', '--', join(outputs('qpdf-range'), 'range.pdf')]));
    if (pages >= 200) {
      await split('every 100', { mode: 'every_n', everyN: 100 }, `Successfully split into ${Math.ceil(pages / 100)} file`, () =>
        runTool('qpdf', ['--split-pages=100', path, join(outputs('qpdf-every'), 'p-%d.pdf')]));
    }
    const singles = () => runTool('qpdf', ['--split-pages', path, join(outputs('qpdf-singles'), 'p-%d.pdf')]);
    if (everything) {
      await split('extract all', { mode: 'extract_all' }, `Successfully split into ${pages} file`, singles);
      if (readdirSync(join(folder, 'program-split')).length !== pages) throw new Error('the split wrote too few files');

      await eachApp(apps, async (app) => {
        await openTool(app, 'Extract Pages', countsShow(pages));
        await app.click(await app.findByText('Select All', 'button'));
        await app.waitFor(`return document.querySelector('[data-testid=page-counts]')?.textContent.endsWith('Selected to Extract: ${pages}');`);
      });
      await measure(`${name} extract separate, every page`, pages, apps, (app) => {
        app.setDialogs({ pick: [[outputs('program-extract')]] });
        return programRun(app, send('start-extract', { mode: 'separate', deleteAfter: false }), `Successfully extracted ${pages} pages`);
      }, singles);
    }

    const cardsShown = `document.querySelector('[data-testid=arrange-card]') !== null && !document.querySelector('[data-testid=arrange-view]').textContent.includes('Processing...')`;
    await eachApp(apps, (app) => openTool(app, 'Arrange Pages', cardsShown));
    const arranged = join(folder, 'program-arranged.pdf');
    await measure(`${name} arrange, every page`, pages, apps, (app) => {
      app.setDialogs({ pick: [[arranged]] });
      return programRun(app, send('arrange-save'), 'Successfully saved');
    }, () => runTool('qpdf', ['--empty', '--pages', path, '1-z', '--', join(folder, 'qpdf-arranged.pdf')]));
    if (pagesOf(arranged) !== pages) throw new Error('the arrangement lost pages');
  } finally {
    await quitAll(apps);
  }
}

async function benchMerge(paths) {
  const apps = await openApps(paths);
  try {
    await eachApp(apps, async (app) => {
      await openTool(app, 'Merge', `document.querySelectorAll('[data-testid=merge-item]').length === ${paths.length}`);
      await app.execute(`window.__merged = 0; window.addEventListener('app-log', (e) => e.detail.message.startsWith('Successfully merged') && window.__merged++);`);
    });
    const config = { addBookmarks: false, addBlankPages: false, discardOriginals: false, normalizeSize: 'Original Sizes (No change)' };
    const pages = paths.map(pagesOf).reduce((a, b) => a + b, 0);
    await measure(`merge of ${paths.length}`, pages, apps, async (app) => {
      const seen = await app.execute(`return window.__merged;`);
      const begun = performance.now();
      await app.execute(send('start-merge', config));
      while (!(await app.execute(`return window.__merged > ${seen};`))) await sleep(20);
      const ms = performance.now() - begun;
      // The result joins the queue: take it out again, so each run merges the same files.
      await openTool(app, 'Merge', `document.querySelectorAll('[data-testid=merge-item]').length === ${paths.length + 1}`);
      await app.execute(`[...document.querySelectorAll('[data-testid=merge-item] button[aria-label=Remove]')].at(-1).click();`);
      await app.waitFor(`return document.querySelectorAll('[data-testid=merge-item]').length === ${paths.length};`);
      return ms;
    }, () => runTool('qpdf', ['--empty', '--pages', ...paths, '--', join(folder, 'qpdf-merged.pdf')]));
  } finally {
    await quitAll(apps);
  }
}

await benchDocument(await smallDocument(), false);
const SHORT = 100;
for (const [i, path] of files.entries()) await benchDocument(path, i === 0 || pagesOf(path) <= SHORT);
const mergeParts = [...new Set([...files, ...MERGE_EXTRA.filter((path) => existsSync(path))])].slice(0, 5);
if (mergeParts.length > 1) await benchMerge(mergeParts);

const programs = BEFORE ? ['before', 'after'] : ['after'];
console.log(`medians of ${RUNS} runs after a warm-up, ${programs.join(', ')} and qpdf in turn; times in ms, the program's from the request to its message`);
console.log(['job', 'pages', ...programs, 'qpdf', ...programs.map((key) => `${key}/qpdf`)].join(' | '));
for (const row of rows) {
  console.log([row.label, row.pages, ...programs.map((key) => row[key].toFixed(0)), row.qpdf.toFixed(0), ...programs.map((key) => (row[key] / row.qpdf).toFixed(2))].join(' | '));
}
