// A tool's first run in a freshly started program, where its engine's worker
// and the worker's code are loaded for the first time: Compress ("balanced",
// which draws a page with the engine's renderer, and "lossless") and Encrypt,
// timed from the button to the outcome the tool shows; beside it, in the same
// round, qpdf doing the nearest job. Each round starts the program afresh.
// Run from the project root, with DISPLAY naming an X server and the program built:
//
//     node bench/tools/firstRun.mjs [rounds] [file.pdf]      (default: 5 rounds; a generated 40-page file)
//
// KORVEL_BEFORE may name another build of the program (an earlier one, copied
// aside): it then runs in the same rounds, for a before and after.

import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { launchApp, scratchFolder } from '../../tests/e2e/harness.mjs';
import { median, runTool } from '../support.mjs';

const ROUNDS = Number(process.argv[2] ?? 5);
const BEFORE = process.env.KORVEL_BEFORE;
const folder = scratchFolder('korvel-bench-first-run-');
const note = (text) => process.stderr.write(`${text}\n`);

async function generated() {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= 40; n++) {
    const page = doc.addPage();
    for (let line = 0; line < 30; line++) page.drawText(`Page ${n}, line ${line + 1}: the quick brown fox jumps over the lazy dog.`, { x: 40, y: 800 - line * 25, size: 10, font });
  }
  const path = join(folder, 'first-run.pdf');
  writeFileSync(path, await doc.save());
  return path;
}

const source = process.argv[3] ?? (await generated());

async function openProgram(program) {
  const app = await launchApp(program ? { program } : {});
  await app.waitFor(`return document.documentElement.dataset.window === 'main' && document.visibilityState === 'visible';`, { timeout: 180000 });
  await app.importDocuments([source]);
  await app.recordNotices();
  return app;
}

async function openTool(app, tool, ready) {
  await app.click(await app.find(`[data-tool="${tool}"]`));
  await app.waitFor(`return ${ready};`, { timeout: 300000 });
}

const saves = (app) => app.hostLog().filter((entry) => entry.dialog === 'save').length;

/**
 * Time from the press of `button` to `done`, the save dialog answered with
 * `out`: both taken on the page's clock, `done` looked at every 5 ms.
 */
async function timedRun(app, button, done, out) {
  app.setDialogs({ pick: [out] });
  const before = saves(app);
  await app.execute(
    `window.__runMs = undefined;
     const begun = performance.now();
     const watch = setInterval(() => { if (${done}) { window.__runMs = performance.now() - begun; clearInterval(watch); } }, 5);
     document.querySelector(arguments[0]).click();`,
    [button],
  );
  const ms = await app.waitFor(`return window.__runMs;`, { timeout: 600000 });
  if (saves(app) !== before + 1) throw new Error('the run asked for no file');
  return ms;
}

/** Compress with `preset`, beside qpdf writing object streams. */
const compressJob = (preset) => ({
  async program(app, out) {
    await openTool(app, 'Compress', `document.querySelector('[data-testid=compress-options]') !== null`);
    await app.click(await app.find(`[data-preset=${preset}]`));
    const status = `document.querySelector('[data-testid=compress-card]')?.dataset.status`;
    const ms = await timedRun(app, '[data-testid=compress-options] > button', `['done', 'error'].includes(${status})`, out);
    if ((await app.execute(`return ${status};`)) !== 'done') throw new Error(`compress ${preset} failed`);
    return ms;
  },
  reference: (out) => runTool('qpdf', ['--object-streams=generate', source, out]),
});

const JOBS = {
  'compress balanced': compressJob('balanced'),
  'compress lossless': compressJob('lossless'),
  encrypt: {
    async program(app, out) {
      await openTool(app, 'Encrypt', `document.querySelector('[data-testid=encrypt-options]') !== null`);
      await app.type(await app.find('input[placeholder="Require to change permissions"]'), 'owner');
      await app.execute(`window.__notices = [];`);
      const ms = await timedRun(app, '[data-testid=encrypt-options] > button', `window.__notices.length > 0`, out);
      const [notice] = await app.execute(`return window.__notices;`);
      if (!notice.startsWith('success')) throw new Error(`encrypt: ${notice}`);
      return ms;
    },
    reference: (out) => runTool('qpdf', ['--encrypt', '', 'owner', '256', '--', source, out]),
  },
};

const programs = BEFORE ? { before: BEFORE, after: undefined } : { after: undefined };
const times = Object.fromEntries(Object.keys(JOBS).map((job) => [job, Object.fromEntries([...Object.keys(programs), 'qpdf'].map((key) => [key, []]))]));
for (let round = 1; round <= ROUNDS; round++) {
  for (const [job, { program, reference }] of Object.entries(JOBS)) {
    // The programs take turns at going first, so a round's drift touches both alike.
    const order = Object.entries(programs);
    if (round % 2 === 0) order.reverse();
    for (const [key, path] of order) {
      const app = await openProgram(path);
      try {
        times[job][key].push(await program(app, join(folder, `${key}-${job.replace(' ', '-')}-${round}.pdf`)));
      } finally {
        await app.quit();
      }
    }
    const begun = performance.now();
    reference(join(folder, `qpdf-${job.replace(' ', '-')}-${round}.pdf`));
    times[job].qpdf.push(performance.now() - begun);
    note(`round ${round} ${job}: ${Object.entries(times[job]).map(([key, list]) => `${key} ${list.at(-1).toFixed(0)} ms`).join(', ')}`);
  }
}

console.log(`first runs, median of ${ROUNDS} (each in a program started afresh); ${source}`);
for (const [job, byKey] of Object.entries(times)) {
  const m = Object.fromEntries(Object.entries(byKey).map(([key, list]) => [key, median(list)]));
  const ratios = [`after/qpdf ${(m.after / m.qpdf).toFixed(1)}`];
  if (BEFORE) ratios.unshift(`before/qpdf ${(m.before / m.qpdf).toFixed(1)}`, `after/before ${(m.after / m.before).toFixed(2)}`);
  console.log(`${job}: ${Object.entries(m).map(([key, ms]) => `${key} ${ms.toFixed(0)} ms`).join(', ')}; ${ratios.join(', ')}`);
}
