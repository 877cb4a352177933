// Arranging a real manual's pages in reverse: our arrange engine against
// `qpdf --empty --pages SRC N-1 --` for the same page list, same run: time,
// output size, and the page objects each output holds. Run from the project root:
//
//     node bench/organize/run.mjs [runs] [file.pdf ...]
//
// Without files it takes the manuals installed on this machine that exist.
// The engine is TypeScript; Vite's server-side module loader runs it in Node.

import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { median, moduleLoader, runTool } from '../support.mjs';

const RUNS = Number(process.argv[2] ?? 5);
const MANUALS = [
  '/usr/share/doc/libtasn1-doc/libtasn1.pdf',
  '/usr/share/doc/gnuplot/gnuplot.pdf',
  '/usr/share/doc/octave/octave.pdf',
  '/usr/share/doc/r-doc-pdf/manual/refman.pdf',
];
const files = process.argv.length > 3 ? process.argv.slice(3) : MANUALS.filter((path) => existsSync(path));

/** Pages in the tree and page objects in the file, as qpdf finds them. */
function pageObjects(path) {
  const inTree = Number(runTool('qpdf', ['--show-npages', path]).trim());
  // The whole object list of a long manual is far beyond the usual output buffer.
  const listed = spawnSync('qpdf', ['--json=2', '--json-key=qpdf', path], { encoding: 'utf8', maxBuffer: 1 << 30 });
  if (listed.status !== 0) throw new Error(`qpdf --json ${path}: ${listed.stderr}`);
  const json = JSON.parse(listed.stdout);
  const inFile = Object.values(json.qpdf[1]).filter((object) => object.value?.['/Type'] === '/Page').length;
  return { inTree, inFile };
}

const server = await moduleLoader();
try {
  const { arrangedPdf, cardsForFile } = await server.ssrLoadModule('/ui/organize/arrange/arrangeTool.ts');
  const folder = mkdtempSync(join(tmpdir(), 'korvel-bench-arrange-'));
  console.log(`arrange reversed, ${RUNS} runs each; sizes in bytes`);
  console.log('file | pages | ours ms | qpdf ms | time ratio | ours size | qpdf size | size ratio | page objects ours/qpdf');
  for (const path of files) {
    const pages = Number(runTool('qpdf', ['--show-npages', path]).trim());
    const cards = cardsForFile(path, pages).reverse();
    const ours = join(folder, `ours-${basename(path)}`);
    const theirs = join(folder, `qpdf-${basename(path)}`);
    const arrange = async () => writeFileSync(ours, await arrangedPdf(cards, async (p) => new Uint8Array(readFileSync(p))));
    const qpdf = () => runTool('qpdf', ['--empty', '--pages', path, `${pages}-1`, '--', theirs]);
    const oursTimes = [];
    const qpdfTimes = [];
    for (let i = 0; i < RUNS; i++) {
      let start = performance.now();
      await arrange();
      oursTimes.push(performance.now() - start);
      start = performance.now();
      qpdf();
      qpdfTimes.push(performance.now() - start);
    }
    runTool('qpdf', ['--check', ours]);
    const objects = pageObjects(ours);
    if (objects.inTree !== pages || objects.inFile !== pages) throw new Error(`${ours}: ${JSON.stringify(objects)}`);
    const theirObjects = pageObjects(theirs);
    const [ourMs, qpdfMs] = [median(oursTimes), median(qpdfTimes)];
    const [ourSize, qpdfSize] = [statSync(ours).size, statSync(theirs).size];
    console.log(
      [basename(path), pages, ourMs.toFixed(0), qpdfMs.toFixed(0), (ourMs / qpdfMs).toFixed(2), ourSize, qpdfSize,
        (ourSize / qpdfSize).toFixed(3), `${objects.inFile}/${theirObjects.inFile}`].join(' | '),
    );
  }
} finally {
  await server.close();
}
