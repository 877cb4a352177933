// Merge, encrypt, split and render where the user waits: the real program under
// Xvfb, started by the event its panel's button sends and timed to the outcome
// it shows; beside it, in the same run, the same engine under Node and the
// reference tool (qpdf, pdftoppm), on generated documents of several sizes.
// While each run goes on, the page is asked to answer a trivial script every
// 50 ms through WebDriver: the slowest answer is how long input would wait.
// Run from the project root, with DISPLAY naming an X server and the program built:
//
//     node bench/tools/run.mjs [runs] [pages ...]      (default: 3 runs; 300 1200 3500 pages)
//
// Render draws the first 20 pages of each document at 2x (144 dpi), as the tool's
// "High (2x Scale)" and `pdftoppm -r 144 -png`.

import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { PDFDocument, PDFName, PDFString, StandardFonts } from 'pdf-lib';
import { launchApp, scratchFolder } from '../../tests/e2e/harness.mjs';
import { median, moduleLoader, runTool } from '../support.mjs';

const RUNS = Number(process.argv[2] ?? 3);
const SIZES = process.argv.length > 3 ? process.argv.slice(3).map(Number) : [300, 1200, 3500];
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

/** Times `work` RUNS times after one warm-up; the median in ms. */
async function medianOf(label, work, runs = RUNS) {
  await work();
  const times = [];
  for (let i = 0; i < runs; i++) times.push(await timed(work));
  note(`${label}: ${median(times).toFixed(0)} ms`);
  return median(times);
}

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
const outputs = (name) => {
  const path = join(folder, name);
  rmSync(path, { recursive: true, force: true });
  mkdirSync(path);
  return path;
};

// The same engines under Node.
const server = await moduleLoader();
const node = {};
try {
  const { mergePdfs } = await server.ssrLoadModule('/ui/organize/merge/mergeEngine.ts');
  const { securedCopy, initialEncryptConfig } = await server.ssrLoadModule('/ui/security/encrypt/encryptTool.ts');
  const { loadSourcePdf, copyPagesToNewPdf } = await server.ssrLoadModule('/ui/shared/pageCopy.ts');
  const { pageImages } = await server.ssrLoadModule('/ui/shared/pageImage.ts');
  const { nodeSurfaces } = await server.ssrLoadModule('/ui/testing/pdfjsNode.ts');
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
  const openInNode = (bytes) => pdfjs.getDocument({ data: bytes, verbosity: 0 }).promise;
  const encryptConfig = { ...initialEncryptConfig(), userPassword: 'user', ownerPassword: 'owner' };
  for (const { pages, whole, parts } of documents) {
    const read = (path) => async () => new Uint8Array(readFileSync(path));
    node[pages] = {
      merge: await medianOf(`node merge ${pages}`, async () => {
        const sources = parts.map((path) => ({ name: path, read: read(path) }));
        writeFileSync(join(folder, 'node-merged.pdf'), await mergePdfs(sources, { addBookmarks: false, addBlankPages: false, normalizeSize: 'Original Sizes (No change)' }));
      }),
      encrypt: await medianOf(`node encrypt ${pages}`, async () => writeFileSync(join(folder, 'node-secured.pdf'), await securedCopy(await read(whole)(), encryptConfig))),
      split: await medianOf(`node split ${pages}`, async () => {
        const out = outputs('node-split');
        const source = await loadSourcePdf(await read(whole)());
        for (let i = 0; i < pages; i++) writeFileSync(join(out, `p-${i + 1}.pdf`), await copyPagesToNewPdf(source, [i]));
      }),
      render: await medianOf(`node render ${pages}`, async () => {
        const out = outputs('node-render');
        const doc = await openInNode(await read(whole)());
        const numbers = Array.from({ length: RENDER_PAGES }, (_, i) => i + 1);
        for await (const { pageNumber, image } of pageImages(doc, numbers, { scale: 2, type: 'image/png', background: '#ffffff' }, nodeSurfaces)) {
          writeFileSync(join(out, `p-${pageNumber}.png`), image.bytes);
        }
        await doc.loadingTask.destroy();
      }),
    };
  }
} finally {
  await server.close();
}

// The reference tools.
const reference = {};
for (const { pages, whole, parts } of documents) {
  const run = (command, args) => () => runTool(command, args);
  reference[pages] = {
    merge: await medianOf(`qpdf merge ${pages}`, run('qpdf', ['--empty', '--pages', ...parts, '--', join(folder, 'qpdf-merged.pdf')])),
    encrypt: await medianOf(`qpdf encrypt ${pages}`, run('qpdf', ['--encrypt', 'user', 'owner', '256', '--', whole, join(folder, 'qpdf-secured.pdf')])),
    split: await medianOf(`qpdf split ${pages}`, async () => runTool('qpdf', ['--split-pages', whole, join(outputs('qpdf-split'), 'p-%d.pdf')])),
    render: await medianOf(`pdftoppm ${pages}`, async () => runTool('pdftoppm', ['-r', '144', '-png', '-f', '1', '-l', String(RENDER_PAGES), whole, join(outputs('pdftoppm'), 'p')])),
  };
}

// The real program.
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Starts a run with `start` (a page script), then asks the page every 50 ms
 * whether `finished` (a page expression) holds; every answer's round trip is
 * kept. Resolves with the run's time and the slowest answer.
 */
async function programRun(app, start, finished) {
  await app.execute('window.__benchDone = false;');
  const begun = performance.now();
  await app.execute(start);
  let slowest = 0;
  for (;;) {
    const asked = performance.now();
    const done = await app.execute(`return ${finished};`);
    const answered = performance.now();
    slowest = Math.max(slowest, answered - asked);
    if (done) return { ms: answered - begun, slowest };
    await sleep(Math.max(0, ANSWER_EVERY_MS - (answered - asked)));
  }
}

async function programMedian(label, runOnce) {
  note(`program: ${label}`);
  await runOnce();
  const results = [];
  for (let i = 0; i < RUNS; i++) results.push(await runOnce());
  const found = { ms: median(results.map((r) => r.ms)), slowest: Math.max(...results.map((r) => r.slowest)) };
  note(`program: ${label}: ${found.ms.toFixed(0)} ms, slowest answer ${found.slowest.toFixed(0)} ms`);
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

const logged = (text) => `window.__benchLog.some((line) => line.startsWith(${JSON.stringify(text)}))`;
const clearLog = 'window.__benchLog.length = 0;';
const send = (name, detail) => `${clearLog} document.dispatchEvent(new CustomEvent(${JSON.stringify(name)}, { detail: ${JSON.stringify(detail)} }));`;

const program = {};
for (const { pages, whole, parts } of documents) {
  program[pages] = {};
  let app = await openApp(parts);
  try {
    await openTool(app, 'Merge', `document.querySelectorAll('[data-testid=merge-item]').length === ${MERGE_PARTS}`);
    program[pages].merge = await programMedian(`merge ${pages}`, async () => {
      // The result joins the queue: take it out again, so each run merges the same files.
      const result = await programRun(app, send('start-merge', { addBookmarks: false, addBlankPages: false, discardOriginals: false, normalizeSize: 'Original Sizes (No change)' }), logged('Successfully merged'));
      await openTool(app, 'Merge', `document.querySelectorAll('[data-testid=merge-item]').length === ${MERGE_PARTS + 1}`);
      // The button shows on hover only; the page's own click reaches it all the same.
      await app.execute(`[...document.querySelectorAll('[data-testid=merge-item] button[aria-label=Remove]')].at(-1).click();`);
      await app.waitFor(`return document.querySelectorAll('[data-testid=merge-item]').length === ${MERGE_PARTS};`);
      return result;
    });
  } finally {
    await app.quit();
  }

  app = await openApp([whole]);
  try {
    await openTool(app, 'Encrypt', `document.querySelector('[data-testid=encrypt-status]') !== null`);
    const secured = join(folder, 'program-secured.pdf');
    program[pages].encrypt = await programMedian(`encrypt ${pages}`, () => {
      app.setDialogs({ pick: [secured] });
      return programRun(app, send('start-encrypt-pdf', { userPassword: 'user', ownerPassword: 'owner', permissions: { allowPrinting: true, allowModifying: true, allowCopying: true, allowAnnotating: true } }), logged('success'));
    });
    runTool('qpdf', ['--check', '--password=user', secured]);

    await openTool(app, 'Split', `document.querySelector('[data-testid=page-counts]')?.textContent.startsWith('Total Pages: ${pages}')`);
    program[pages].split = await programMedian(`split ${pages}`, () => {
      const out = outputs('program-split');
      app.setDialogs({ pick: [out] });
      return programRun(app, send('start-split', { mode: 'extract_all', rangeInput: '', everyN: 2, filenamePattern: '[basename]_part_[n]' }), logged('Successfully split document'));
    });
    if (readdirSync(join(folder, 'program-split')).length !== pages) throw new Error('the split wrote too few files');

    // Rendering selects every page of what it opens: it gets the first pages alone.
    const excerpt = join(folder, `first-${RENDER_PAGES}-of-${pages}.pdf`);
    runTool('qpdf', ['--empty', '--pages', whole, `1-${RENDER_PAGES}`, '--', excerpt]);
    await app.quit();
    app = await openApp([excerpt]);
    await openTool(app, 'Rendering', `document.querySelector('[data-testid=render-selection]')?.textContent === '${RENDER_PAGES} of ${RENDER_PAGES} pages selected'`);
    program[pages].render = await programMedian(`render ${pages}`, () => {
      const out = outputs('program-render');
      app.setDialogs({ pick: [out] });
      return programRun(app, send('start-render', { format: 'PNG', quality: 2, backgroundColor: '#ffffff' }), logged('Successfully rendered'));
    });
  } finally {
    await app.quit();
  }
}

const fixed = (value, digits = 2) => value.toFixed(digits);
console.log(`medians of ${RUNS} runs after a warm-up; times in ms; "answer" is the slowest reply of the page to a script sent every ${ANSWER_EVERY_MS} ms during the runs`);
console.log('tool | pages | program | node engine | reference | program/node | program/reference | answer ms');
for (const tool of ['merge', 'encrypt', 'split', 'render']) {
  for (const { pages } of documents) {
    const ours = program[pages][tool];
    console.log(
      [tool, pages, fixed(ours.ms, 0), fixed(node[pages][tool], 0), fixed(reference[pages][tool], 0), fixed(ours.ms / node[pages][tool]), fixed(ours.ms / reference[pages][tool]), fixed(ours.slowest, 0)].join(' | '),
    );
  }
}
if (documents.length > 1) {
  const [first, last] = [documents[0].pages, documents.at(-1).pages];
  console.log(`growth from ${first} to ${last} pages (x${fixed(last / first, 1)} pages): time multiplied by`);
  console.log('tool | program | node engine | reference');
  for (const tool of ['merge', 'encrypt', 'split']) {
    console.log([tool, fixed(program[last][tool].ms / program[first][tool].ms, 1), fixed(node[last][tool] / node[first][tool], 1), fixed(reference[last][tool] / reference[first][tool], 1)].join(' | '));
  }
}
