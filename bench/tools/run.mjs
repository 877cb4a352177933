// Merge, encrypt, split and render where the user waits: the real program under
// Xvfb, started by the event its panel's button sends and timed to the outcome
// it shows; beside it, in the same run, the same engine under Node and the
// reference tool (qpdf, pdftoppm), on generated documents of several sizes.
// While each run goes on, the page is asked to answer a trivial script every
// 50 ms through WebDriver: the slowest answer is how long input would wait,
// the driver's own round trip included (on a loaded machine that alone takes
// hundreds of ms). Beside it, a timer in the page ticks every 10 ms and keeps
// the longest time its main thread was held between two ticks ("stall"), and
// the processor time the main thread had in each hold over 100 ms, sampled
// from /proc: "busy" is the most of those, what the page itself worked
// through at once, where the rest of a hold is waiting for a core.
// Run from the project root, with DISPLAY naming an X server and the program built:
//
//     node bench/tools/run.mjs [runs] [pages ...]      (default: 3 runs; 300 1200 3500 pages)
//
// Each round runs the program, the engine under Node and the reference in turn.
// Render draws the first 20 pages of each document at 2x (144 dpi), as the tool's
// "High (2x Scale)" and `pdftoppm -r 144 -png`. Compress ("balanced") runs on the
// whole document, whose pages all show text, beside `qpdf --object-streams=generate`;
// "compress scan" on the same first 20 pages made into pictures without text (each
// page drawn again as a JPEG), beside Ghostscript's /ebook; redact takes out a box
// on page 1 of the whole document, beside qpdf rewriting it.
//
//     node bench/tools/run.mjs manual [runs]
//
// instead redacts one box on each of three vector-heavy pages of the pgf/TikZ
// manual (Debian's texlive-pictures-doc, 1,321 pages; KORVEL_PGF_MANUAL names
// another copy): page 188 (a figure's grid), 361 and 1176 (shadings, which make
// the page a picture), beside qpdf rewriting the same file.
//
//     node bench/tools/run.mjs manual [runs] FILE PAGE...
//
// redacts a 60 x 60 pt box at (150, 150) from the top left of each PAGE of
// FILE instead. KORVEL_BINARY names another build of the program to run (one
// made aside from another checkout, to compare); KORVEL_BENCH_OUT names a
// folder the program's redacted copies are kept in, to check them after.

import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { availableParallelism, loadavg } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { PDFDocument, PDFName, PDFString, StandardFonts } from 'pdf-lib';
import { launchApp, scratchFolder } from '../../tests/e2e/harness.mjs';
import { mainThreadSampler, median, moduleLoader, runTool } from '../support.mjs';

const MANUAL_MODE = process.argv[2] === 'manual';
const args = MANUAL_MODE ? process.argv.slice(1) : process.argv;
const RUNS = Number(args[2] ?? 3);
const SIZES = MANUAL_MODE ? [] : args.length > 3 ? args.slice(3).map(Number) : [300, 1200, 3500];
const OTHER_PAGES = MANUAL_MODE ? args.slice(4).map(Number) : [];
const MANUAL = MANUAL_MODE && args[3] ? args[3] : (process.env.KORVEL_PGF_MANUAL ?? '/usr/share/doc/texlive-doc/generic/pgf/pgfmanual.pdf');
const OTHER_BOX = [150, 150, 60, 60];
/** Page and box (left, top, width, height in points of the shown page) of each manual redaction. */
const MANUAL_BOXES = OTHER_PAGES.length
  ? OTHER_PAGES.map((page) => [page, OTHER_BOX])
  : [
      [188, [100, 90, 28, 30]],
      [361, [150, 150, 60, 60]],
      [1176, [150, 150, 60, 60]],
    ];
const MERGE_PARTS = 4;
const RENDER_PAGES = 20;
const ANSWER_EVERY_MS = 50;

async function makeDocument(pages, label) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  doc.setTitle(`Benchmark document ${label}`);
  for (let n = 1; n <= pages; n++) {
    const page = doc.addPage();
    for (let line = 0; line < 30; line++) {
      page.drawText(`${label}, page ${n}, line ${line + 1}: the quick brown fox jumps over the lazy dog.`, { x: 40, y: 800 - line * 25, size: 10, font });
    }
    const link = doc.context.register(
      doc.context.obj({ Type: 'Annot', Subtype: 'Link', Rect: [40, 20, 200, 35], A: { S: 'URI', URI: PDFString.of(`https://example.org/${label}/${n}`) } }),
    );
    page.node.set(PDFName.of('Annots'), doc.context.obj([link]));
  }
  return doc.save();
}

const note = (text) => process.stderr.write(`${text}\n`);

const timed = async (work) => {
  const start = performance.now();
  await work();
  return performance.now() - start;
};

const folder = scratchFolder('korvel-bench-tools-');
const documents = [];
for (const pages of SIZES) {
  const whole = join(folder, `doc-${pages}.pdf`);
  writeFileSync(whole, await makeDocument(pages, `Doc ${pages}`));
  const parts = [];
  for (let part = 1; part <= MERGE_PARTS; part++) {
    const path = join(folder, `part-${pages}-${part}.pdf`);
    writeFileSync(path, await makeDocument(Math.ceil(pages / MERGE_PARTS), `Part ${part} of ${pages}`));
    parts.push(path);
  }
  documents.push({ pages, whole, parts });
}
/** The first RENDER_PAGES pages of `whole` as pictures only: a JPEG of each page at 150 dpi, as a scanner makes them. */
async function makeScan(whole, path) {
  const pictures = outputs(`scan-pictures-${path.split('/').pop()}`);
  runTool('pdftoppm', ['-r', '150', '-jpeg', '-f', '1', '-l', String(RENDER_PAGES), whole, join(pictures, 'p')]);
  const doc = await PDFDocument.create();
  for (const name of readdirSync(pictures).sort()) {
    const picture = await doc.embedJpg(readFileSync(join(pictures, name)));
    doc.addPage([595, 842]).drawImage(picture, { x: 0, y: 0, width: 595, height: 842 });
  }
  writeFileSync(path, await doc.save());
}

const outputs = (name) => {
  const path = join(folder, name);
  rmSync(path, { recursive: true, force: true });
  mkdirSync(path);
  return path;
};

// The same engines under Node, loaded through Vite.
const server = await moduleLoader();
const { mergePdfs } = await server.ssrLoadModule('/ui/organize/merge/mergeEngine.ts');
const { securedCopy, initialEncryptConfig } = await server.ssrLoadModule('/ui/security/encrypt/encryptTool.ts');
const { loadSourcePdf, copyPagesToNewPdf } = await server.ssrLoadModule('/ui/shared/pageCopy.ts');
const { pageImages } = await server.ssrLoadModule('/ui/shared/pageImage.ts');
const { nodeSurfaces } = await server.ssrLoadModule('/ui/testing/pdfjsNode.ts');
const { compressPdf } = await server.ssrLoadModule('/ui/advanced/compress/compressPdf.ts');
const { nodeEnvironment } = await server.ssrLoadModule('/ui/testing/compressTestSupport.ts');
const { redactPdf, initialRedactConfig, pictureFit, FRAME_HEIGHT } = await server.ssrLoadModule('/ui/security/redact/redactEngine.ts');
// PDF.js itself is loaded by Node, with what PDF.js 6 expects and Node 20
// lacks: without transferToFixedLength its operator lists fail and the second
// page never renders.
ArrayBuffer.prototype.transferToFixedLength ??= function transferToFixedLength(length = this.byteLength) {
  const copy = new ArrayBuffer(length);
  new Uint8Array(copy).set(new Uint8Array(this, 0, Math.min(length, this.byteLength)));
  return copy;
};
Promise.withResolvers ??= function withResolvers() {
  let resolve;
  let reject;
  const promise = new Promise((yes, no) => ((resolve = yes), (reject = no)));
  return { promise, resolve, reject };
};
const pdfjs = await import('pdfjs-dist/legacy/build/pdf.mjs');
// Both PDF.js versions run their parser on this thread, each taking the one
// globalThis.pdfjsWorker names when it first opens a document: each is named
// before its engine runs.
const parsers = {
  current: { ...(await import('pdfjs-dist/legacy/build/pdf.worker.mjs')) },
  compress: { ...(await import('pdfjs-dist-v4/legacy/build/pdf.worker.mjs')) },
};
const parserOf = (version) => void (globalThis.pdfjsWorker = parsers[version]);
const openInNode = (bytes) => {
  parserOf('current');
  return pdfjs.getDocument({ data: bytes, verbosity: 0 }).promise;
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const TICK_MS = 10;
/** Holds of the main thread longer than this are kept, each with when it ended. */
const STALL_MS = 100;
/**
 * The page's own probe of its main thread: a timer every TICK_MS, each tick
 * noting how much later than asked it ran. Installed once; each start begins
 * it afresh: the longest hold, and the holds over STALL_MS as [end, ms held]
 * (the end in ms since 1970).
 */
const PROBE = `
  if (!window.__benchProbe) {
    const probe = (window.__benchProbe = { last: performance.now(), longest: 0, stalls: [] });
    const tick = () => {
      const now = performance.now();
      const held = now - probe.last - ${TICK_MS};
      probe.longest = Math.max(probe.longest, held);
      if (held > ${STALL_MS}) probe.stalls.push([performance.timeOrigin + now, held]);
      probe.last = now;
      setTimeout(tick, ${TICK_MS});
    };
    setTimeout(tick, ${TICK_MS});
  }
  Object.assign(window.__benchProbe, { last: performance.now(), longest: 0, stalls: [] });`;
const probeRead = 'return (({ longest, stalls }) => ({ longest, stalls }))(window.__benchProbe);';

/**
 * The page's probe (PROBE) and the sampler of its main thread's processor
 * time, from now on; read() ends both and answers the longest stall, the most
 * processor time of a stall over STALL_MS (0 without one), and those stalls
 * as [ms after the start, ms held, ms busy].
 */
async function watchMainThread(app) {
  await app.execute(PROBE);
  const begun = performance.timeOrigin + performance.now();
  const sampler = mainThreadSampler(`KORVEL_HOST_LOG=${app.logFile}`);
  return {
    async read() {
      const { longest, stalls } = await app.execute(probeRead);
      sampler.stop();
      const held = stalls.map(([end, ms]) => [Math.round(end - ms - begun), Math.round(ms), Math.round(Math.min(ms, sampler.busy(end - ms, end)))]);
      return { longest, busy: Math.max(0, ...held.map(([, , busy]) => busy)), stalls: held };
    },
  };
}

/**
 * Starts a run with `start` (a page script), then asks the page every 50 ms
 * whether `finished` (a page expression) holds; every answer's round trip is
 * kept. Resolves with the run's time, the slowest answer, and what
 * watchMainThread saw.
 */
async function programRun(app, start, finished) {
  const watch = await watchMainThread(app);
  const begun = performance.now();
  await app.execute(start);
  let slowest = 0;
  for (;;) {
    const asked = performance.now();
    const done = await app.execute(`return ${finished};`);
    const answered = performance.now();
    slowest = Math.max(slowest, answered - asked);
    if (done) return { ms: answered - begun, slowest, ...(await watch.read()) };
    await sleep(Math.max(0, ANSWER_EVERY_MS - (answered - asked)));
  }
}

/**
 * One warm-up of each, then RUNS rounds of the program, the engine under Node
 * and the reference in turn, so the machine's drift touches all three alike.
 */
async function measure(label, { program, node, reference }) {
  await program();
  await node();
  await reference();
  const rounds = { program: [], slowest: [], stall: [], busy: [], node: [], reference: [] };
  for (let i = 0; i < RUNS; i++) {
    const run = await program();
    rounds.program.push(run.ms);
    rounds.slowest.push(run.slowest);
    rounds.stall.push(run.longest);
    rounds.busy.push(run.busy);
    note(`${label}, run ${i + 1}: ${run.ms.toFixed(0)} ms; stalls over ${STALL_MS} ms [ms into the run, ms held, ms busy]: ${JSON.stringify(run.stalls)}`);
    rounds.node.push(await timed(node));
    rounds.reference.push(await timed(reference));
  }
  const found = {
    program: median(rounds.program),
    slowest: Math.max(...rounds.slowest),
    stall: Math.max(...rounds.stall),
    busy: Math.max(...rounds.busy),
    node: median(rounds.node),
    reference: median(rounds.reference),
  };
  note(`${label}: program ${found.program.toFixed(0)} ms, node ${found.node.toFixed(0)} ms, reference ${found.reference.toFixed(0)} ms, slowest answer ${found.slowest.toFixed(0)} ms, longest stall ${found.stall.toFixed(0)} ms (busy ${found.busy.toFixed(0)} ms)`);
  return found;
}

async function openApp(files) {
  const app = await launchApp();
  await app.waitUntilShown();
  await app.execute(`
    window.__benchLog = [];
    window.addEventListener('app-log', (e) => __benchLog.push(e.detail.message));
    document.addEventListener('app-notification', (e) => __benchLog.push(e.detail.type + ' ' + e.detail.message));`);
  await app.importDocuments(files);
  await app.waitFor(`return document.querySelector('[data-testid=import-table]') === null;`);
  return app;
}

async function openTool(app, tool, ready) {
  await app.click(await app.find(`[data-tool="${tool}"]`));
  await app.waitFor(`return ${ready};`, { timeout: 120000 });
}

/** Draws a box over the top of page 1 in the Redact view, as a user drags it. */
async function dragRedactBox(app) {
  const frame = await app.find('[data-testid=redact-page][data-page-index="0"]');
  const { left, top } = await app.execute('return arguments[0].getBoundingClientRect().toJSON();', [{ 'element-6066-11e4-a52e-4f735466cecf': frame }]);
  const at = (x, y) => ({ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(left + x), y: Math.round(top + y) });
  await app.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [at(40, 40), { type: 'pointerDown', button: 0 }, at(300, 90), { type: 'pointerUp', button: 0 }] }]);
  await app.waitFor(`return document.querySelectorAll('[data-testid=redact-box]').length === 1;`);
}

/** The shown size of a page of `file`, in points, as pdfinfo reads it (crop box, turn). */
function shownSize(file, number) {
  const info = runTool('pdfinfo', ['-f', String(number), '-l', String(number), file]);
  const [, width, height] = new RegExp(`Page +${number} size: +([\\d.]+) x ([\\d.]+)`).exec(info);
  const turned = Number(new RegExp(`Page +${number} rot: +(\\d+)`).exec(info)?.[1] ?? 0) % 180 !== 0;
  return turned ? [Number(height), Number(width)] : [Number(width), Number(height)];
}

/**
 * Draws a box on page `number` of the Redact view, given in points of the
 * shown page (left, top, width, height), through the page picture as it is
 * drawn: its canvas bitmap fitted into the element.
 */
async function dragOnPage(app, number, [shownWidth], [left, top, width, height]) {
  const frame = `[data-testid=redact-page][data-page-index="${number - 1}"]`;
  await app.execute(`document.querySelector('[data-testid=redact-scroll]').scrollTop = arguments[0];`, [(FRAME_HEIGHT + 24) * (number - 1)]);
  await app.waitFor(`document.querySelector(arguments[0])?.scrollIntoView({ block: 'center' }); return document.querySelector(arguments[0])?.querySelector('[data-rendered=true]') != null;`, { args: [frame], timeout: 120000 });
  const picture = await app.execute(
    `const canvas = document.querySelector(arguments[0]).querySelector('canvas');
     const r = canvas.getBoundingClientRect();
     const fit = Math.min(r.width / canvas.width, r.height / canvas.height);
     return { left: r.left + (r.width - canvas.width * fit) / 2, top: r.top + (r.height - canvas.height * fit) / 2, perPoint: (canvas.width * fit) / arguments[1] };`,
    [frame, shownWidth],
  );
  const at = (u, v) => ({ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(picture.left + u * picture.perPoint), y: Math.round(picture.top + v * picture.perPoint) });
  await app.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [at(left, top), { type: 'pointerDown', button: 0 }, at(left + width, top + height), { type: 'pointerUp', button: 0 }] }]);
  await app.waitFor(`return document.querySelectorAll('[data-testid=redact-box]').length === 1;`);
}

/** One box on each of the manual's pages in MANUAL_BOXES, in the program, the engine under Node and beside qpdf rewriting the file. */
async function manualRows() {
  const rows = {};
  const app = await openApp([MANUAL]);
  try {
    // On a loaded machine the window answers slowly with nothing running too: the figure to read the runs' answers against.
    rows.idle = await idleAnswer(app);
    for (const [number, box] of MANUAL_BOXES) {
      // Leaving the tool drops its boxes: each page starts with none.
      await openTool(app, 'Merge', 'true');
      await openTool(app, 'Redact', `document.querySelector('[data-testid=redact-page] [data-rendered=true]') !== null && !document.querySelector('[data-testid=redact-busy]')`);
      const shown = shownSize(MANUAL, number);
      await dragOnPage(app, number, shown, box);
      const fit = pictureFit(...shown);
      const [left, top, width, height] = box;
      const boxes = [{ id: 'b', pageIndex: number - 1, x: fit.left + left * fit.scale, y: fit.top + top * fit.scale, width: width * fit.scale, height: height * fit.scale, config: initialRedactConfig() }];
      const redacted = join(folder, `program-manual-${number}.pdf`);
      rows[number] = await measure(`redact manual page ${number}`, {
        program: () => {
          app.setDialogs({ pick: [redacted] });
          return programRun(app, send('start-redact-pdf', initialRedactConfig()), logged('success'));
        },
        node: async () => writeFileSync(join(folder, `node-manual-${number}.pdf`), await redactPdf(await read(MANUAL)(), boxes, { open: openInNode, surfaces: nodeSurfaces })),
        reference: () => runTool('qpdf', [MANUAL, join(folder, 'qpdf-manual.pdf')]),
      });
      runTool('qpdf', ['--check', redacted]);
      if (process.env.KORVEL_BENCH_OUT) copyFileSync(redacted, join(process.env.KORVEL_BENCH_OUT, `redacted-${number}.pdf`));
    }
  } finally {
    await app.quit();
  }
  return rows;
}

const logged = (text) => `window.__benchLog.some((line) => line.startsWith(${JSON.stringify(text)}))`;
const clearLog = 'window.__benchLog.length = 0;';
const send = (name, detail) => `${clearLog} document.dispatchEvent(new CustomEvent(${JSON.stringify(name)}, { detail: ${JSON.stringify(detail)} }));`;
const read = (path) => async () => new Uint8Array(readFileSync(path));
const ORIGINAL = 'Original Sizes (No change)';

/**
 * Compress ("balanced") of `source` in the program, the engine under Node and
 * the reference: qpdf with `qpdfArgs`, or Ghostscript's /ebook when null.
 */
function compressRounds(app, source, name, qpdfArgs) {
  const written = join(folder, `program-${name}.pdf`);
  return {
    program: () => {
      app.setDialogs({ pick: [written] });
      return programRun(app, send('start-compress-pdf', { preset: 'balanced' }), logged('success'));
    },
    node: async () => {
      parserOf('compress');
      // The engine's own log lines stay out of the table.
      const log = console.log;
      console.log = () => {};
      try {
        writeFileSync(join(folder, `node-${name}.pdf`), (await compressPdf(await read(source)(), { preset: 'balanced' }, nodeEnvironment().env)).pdf);
      } finally {
        console.log = log;
      }
    },
    reference: () =>
      qpdfArgs
        ? runTool('qpdf', [...qpdfArgs, source, join(folder, `qpdf-${name}.pdf`)])
        : runTool('gs', ['-q', '-dNOPAUSE', '-dBATCH', '-dSAFER', '-sDEVICE=pdfwrite', '-dPDFSETTINGS=/ebook', `-sOutputFile=${join(folder, `gs-${name}.pdf`)}`, source]),
  };
}

/** The slowest of 40 answers and the longest stall with nothing running: what those of a run are measured against. */
async function idleAnswer(app) {
  const watch = await watchMainThread(app);
  let slowest = 0;
  for (let i = 0; i < 40; i++) {
    const asked = performance.now();
    await app.execute('return true;');
    slowest = Math.max(slowest, performance.now() - asked);
    await sleep(ANSWER_EVERY_MS);
  }
  const { longest, busy } = await watch.read();
  return { slowest, stall: longest, busy };
}

const fixed = (value, digits = 2) => value.toFixed(digits);
if (MANUAL_MODE) {
  const rows = await manualRows();
  await server.close();
  console.log(`medians of ${RUNS} runs after a warm-up; times in ms; ${MANUAL}; reference: qpdf rewriting the file; program ${process.env.KORVEL_BINARY ?? 'build/korvel-pdf-editor'}`);
  console.log(`"answer" is the slowest reply through WebDriver, "stall" the longest hold of the page's main thread (its own ${TICK_MS} ms timer), "busy" the most processor time the main thread had in one hold over ${STALL_MS} ms, over all runs`);
  console.log(`with nothing running: answer ${fixed(rows.idle.slowest, 0)} ms, stall ${fixed(rows.idle.stall, 0)} ms, busy ${fixed(rows.idle.busy, 0)} ms; load average ${loadavg().map((load) => load.toFixed(1)).join(', ')} on ${availableParallelism()} cores`);
  console.log('page | program | node engine | qpdf | program/node | program/qpdf | answer ms | stall ms | busy ms');
  for (const [number] of MANUAL_BOXES) {
    const { program, node, reference, slowest, stall, busy } = rows[number];
    console.log([number, fixed(program, 0), fixed(node, 0), fixed(reference, 0), fixed(program / node), fixed(program / reference), fixed(slowest, 0), fixed(stall, 0), fixed(busy, 0)].join(' | '));
  }
  process.exit(0);
}

const results = {};
const idle = [];
try {
  const encryptConfig = { ...initialEncryptConfig(), userPassword: 'user', ownerPassword: 'owner' };
  for (const { pages, whole, parts } of documents) {
    results[pages] = {};
    let app = await openApp(parts);
    try {
      await openTool(app, 'Merge', `document.querySelectorAll('[data-testid=merge-item]').length === ${MERGE_PARTS}`);
      idle.push(await idleAnswer(app));
      results[pages].merge = await measure(`merge ${pages}`, {
        program: async () => {
          const run = await programRun(app, send('start-merge', { addBookmarks: false, addBlankPages: false, discardOriginals: false, normalizeSize: ORIGINAL }), logged('Successfully merged'));
          // The result joins the queue: take it out again, so each run merges the same files.
          await openTool(app, 'Merge', `document.querySelectorAll('[data-testid=merge-item]').length === ${MERGE_PARTS + 1}`);
          // The button shows on hover only; the page's own click reaches it all the same.
          await app.execute(`[...document.querySelectorAll('[data-testid=merge-item] button[aria-label=Remove]')].at(-1).click();`);
          await app.waitFor(`return document.querySelectorAll('[data-testid=merge-item]').length === ${MERGE_PARTS};`);
          return run;
        },
        node: async () => {
          const sources = parts.map((path) => ({ name: path, read: read(path) }));
          writeFileSync(join(folder, 'node-merged.pdf'), await mergePdfs(sources, { addBookmarks: false, addBlankPages: false, normalizeSize: ORIGINAL }));
        },
        reference: () => runTool('qpdf', ['--empty', '--pages', ...parts, '--', join(folder, 'qpdf-merged.pdf')]),
      });
    } finally {
      await app.quit();
    }

    app = await openApp([whole]);
    try {
      await openTool(app, 'Encrypt', `document.querySelector('[data-testid=encrypt-status]') !== null`);
      const secured = join(folder, 'program-secured.pdf');
      results[pages].encrypt = await measure(`encrypt ${pages}`, {
        program: () => {
          app.setDialogs({ pick: [secured] });
          return programRun(app, send('start-encrypt-pdf', { userPassword: 'user', ownerPassword: 'owner', permissions: { allowPrinting: true, allowModifying: true, allowCopying: true, allowAnnotating: true } }), logged('success'));
        },
        node: async () => writeFileSync(join(folder, 'node-secured.pdf'), await securedCopy(await read(whole)(), encryptConfig)),
        reference: () => runTool('qpdf', ['--encrypt', 'user', 'owner', '256', '--', whole, join(folder, 'qpdf-secured.pdf')]),
      });
      runTool('qpdf', ['--check', '--password=user', secured]);

      await openTool(app, 'Split', `document.querySelector('[data-testid=page-counts]')?.textContent.startsWith('Total Pages: ${pages}')`);
      results[pages].split = await measure(`split ${pages}`, {
        program: () => {
          app.setDialogs({ pick: [outputs('program-split')] });
          return programRun(app, send('start-split', { mode: 'extract_all', rangeInput: '', everyN: 2, filenamePattern: '[basename]_part_[n]' }), logged('Successfully split document'));
        },
        node: async () => {
          const out = outputs('node-split');
          const source = await loadSourcePdf(await read(whole)());
          for (let i = 0; i < pages; i++) writeFileSync(join(out, `p-${i + 1}.pdf`), await copyPagesToNewPdf(source, [i]));
        },
        reference: () => runTool('qpdf', ['--split-pages', whole, join(outputs('qpdf-split'), 'p-%d.pdf')]),
      });
      if (readdirSync(join(folder, 'program-split')).length !== pages) throw new Error('the split wrote too few files');

      await openTool(app, 'Compress', `document.querySelector('[data-testid=compress-options]') !== null`);
      results[pages].compress = await measure(`compress ${pages}`, compressRounds(app, whole, 'compressed', ['--object-streams=generate', '--compress-streams=y']));

      await openTool(app, 'Redact', `document.querySelector('[data-testid=redact-page] [data-rendered=true]') !== null && !document.querySelector('[data-testid=redact-busy]')`);
      await dragRedactBox(app);
      const box = await app.execute(`return (({ left, top, width, height }) => ({ left, top, width, height }))(document.querySelector('[data-testid=redact-box]').getBoundingClientRect());`);
      const frame = await app.execute(`return document.querySelector('[data-testid=redact-page]').getBoundingClientRect().width;`);
      const redacted = join(folder, 'program-redacted.pdf');
      results[pages].redact = await measure(`redact ${pages}`, {
        program: () => {
          app.setDialogs({ pick: [redacted] });
          return programRun(app, send('start-redact-pdf', initialRedactConfig()), logged('success'));
        },
        node: async () => {
          // The same box in the frame's units (600 wide), as the view hands it over.
          const unit = 600 / frame;
          const boxes = [{ id: 'b', pageIndex: 0, x: 40 * unit, y: 40 * unit, width: box.width * unit, height: box.height * unit, config: initialRedactConfig() }];
          writeFileSync(join(folder, 'node-redacted.pdf'), await redactPdf(await read(whole)(), boxes, { open: openInNode, surfaces: nodeSurfaces }));
        },
        reference: () => runTool('qpdf', [whole, join(folder, 'qpdf-rewritten.pdf')]),
      });
      runTool('qpdf', ['--check', redacted]);
    } finally {
      await app.quit();
    }

    const scan = join(folder, `scan-${RENDER_PAGES}-of-${pages}.pdf`);
    await makeScan(whole, scan);
    app = await openApp([scan]);
    try {
      await openTool(app, 'Compress', `document.querySelector('[data-testid=compress-options]') !== null`);
      results[pages]['compress scan'] = await measure(`compress scan ${pages}`, compressRounds(app, scan, 'scan-compressed', null));
    } finally {
      await app.quit();
    }

    // Rendering selects every page of what it opens: it gets the first pages alone.
    const excerpt = join(folder, `first-${RENDER_PAGES}-of-${pages}.pdf`);
    runTool('qpdf', ['--empty', '--pages', whole, `1-${RENDER_PAGES}`, '--', excerpt]);
    app = await openApp([excerpt]);
    try {
      await openTool(app, 'Rendering', `document.querySelector('[data-testid=render-selection]')?.textContent === '${RENDER_PAGES} of ${RENDER_PAGES} pages selected'`);
      const numbers = Array.from({ length: RENDER_PAGES }, (_, i) => i + 1);
      results[pages].render = await measure(`render ${pages}`, {
        program: () => {
          app.setDialogs({ pick: [outputs('program-render')] });
          return programRun(app, send('start-render', { format: 'PNG', quality: 2, backgroundColor: '#ffffff' }), logged('Successfully rendered'));
        },
        node: async () => {
          const out = outputs('node-render');
          const doc = await openInNode(await read(whole)());
          for await (const { pageNumber, image } of pageImages(doc, numbers, { scale: 2, type: 'image/png', background: '#ffffff' }, nodeSurfaces)) {
            writeFileSync(join(out, `p-${pageNumber}.png`), image.bytes);
          }
          await doc.loadingTask.destroy();
        },
        reference: () => runTool('pdftoppm', ['-r', '144', '-png', '-f', '1', '-l', String(RENDER_PAGES), whole, join(outputs('pdftoppm'), 'p')]),
      });
    } finally {
      await app.quit();
    }
  }
} finally {
  await server.close();
}


console.log(`medians of ${RUNS} runs after a warm-up; times in ms; "answer" is the slowest reply of the page to a script sent every ${ANSWER_EVERY_MS} ms during the runs, "stall" the longest hold of the page's main thread (its own ${TICK_MS} ms timer), "busy" the most processor time it had in one hold over ${STALL_MS} ms`);
console.log(`with nothing running: answer ${idle.map(({ slowest }) => fixed(slowest, 0)).join(', ')} ms, stall ${idle.map(({ stall }) => fixed(stall, 0)).join(', ')} ms, busy ${idle.map(({ busy }) => fixed(busy, 0)).join(', ')} ms`);
console.log('references: qpdf for merge, encrypt and split; qpdf --object-streams=generate for compress; qpdf rewriting the file for redact; pdftoppm for render; Ghostscript /ebook for compress scan');
console.log('tool | pages | program | node engine | reference | program/node | program/reference | answer ms | stall ms | busy ms');
for (const tool of ['merge', 'encrypt', 'split', 'compress', 'redact', 'render', 'compress scan']) {
  for (const { pages } of documents) {
    const { program, node, reference, slowest, stall, busy } = results[pages][tool];
    console.log([tool, pages, fixed(program, 0), fixed(node, 0), fixed(reference, 0), fixed(program / node), fixed(program / reference), fixed(slowest, 0), fixed(stall, 0), fixed(busy, 0)].join(' | '));
  }
}
if (documents.length > 1) {
  const [first, last] = [documents[0].pages, documents.at(-1).pages];
  console.log(`growth from ${first} to ${last} pages (x${fixed(last / first, 1)} pages): time multiplied by`);
  console.log('tool | program | node engine | reference');
  for (const tool of ['merge', 'encrypt', 'split', 'compress', 'redact']) {
    const growth = (key) => fixed(results[last][tool][key] / results[first][tool][key], 1);
    console.log([tool, growth('program'), growth('node'), growth('reference')].join(' | '));
  }
}
