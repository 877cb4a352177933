// Merging 20 generated documents of 50 pages each: our engine against
// `qpdf --empty --pages ... --` on the same files, same run. Run from the project root:
//
//     node bench/merge/run.mjs [runs]
//
// The engine is TypeScript; Vite's server-side module loader runs it in Node as it is.
// Ours reads each file from disk when it reaches it, as the handler does through the host.

import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { median, moduleLoader, runTool } from '../support.mjs';

const FILES = 20;
const PAGES = 50;
const RUNS = Number(process.argv[2] ?? 7);

async function makeDocument(fileNumber) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  doc.setTitle(`Benchmark document ${fileNumber}`);
  for (let n = 1; n <= PAGES; n++) {
    const page = doc.addPage();
    for (let line = 0; line < 40; line++) {
      page.drawText(`File ${fileNumber}, page ${n}, line ${line + 1}: the quick brown fox jumps over the lazy dog.`, {
        x: 40, y: 800 - line * 19, size: 10, font,
      });
    }
  }
  return doc.save();
}


const server = await moduleLoader();
try {
  const { mergePdfs } = await server.ssrLoadModule('/ui/organize/merge/mergeEngine.ts');
  const folder = mkdtempSync(join(tmpdir(), 'korvel-bench-merge-'));
  const inputs = [];
  for (let i = 1; i <= FILES; i++) {
    const path = join(folder, `in-${i}.pdf`);
    writeFileSync(path, await makeDocument(i));
    inputs.push(path);
  }
  const theirs = join(folder, 'qpdf.pdf');
  const ours = join(folder, 'ours.pdf');
  const sources = inputs.map((path) => ({ name: path, read: async () => readFileSync(path) }));
  const merge = (normalizeSize = 'Original Sizes (No change)') =>
    mergePdfs(sources, { addBookmarks: true, addBlankPages: false, normalizeSize });
  const qpdfMerge = () => runTool('qpdf', ['--empty', '--pages', ...inputs, '--', theirs]);

  // One warm-up of each, and a check that our output is sound and whole.
  writeFileSync(ours, await merge());
  runTool('qpdf', ['--check', ours]);
  const pages = runTool('pdfinfo', [ours]).match(/Pages:\s+(\d+)/)[1];
  if (Number(pages) !== FILES * PAGES) throw new Error(`merged file has ${pages} pages`);
  qpdfMerge();

  const engineTimes = [];
  const fitTimes = [];
  const qpdfTimes = [];
  for (let i = 0; i < RUNS; i++) {
    let start = performance.now();
    await merge();
    engineTimes.push(performance.now() - start);
    start = performance.now();
    await merge('Fit to A4');
    fitTimes.push(performance.now() - start);
    start = performance.now();
    qpdfMerge();
    qpdfTimes.push(performance.now() - start);
  }
  const engine = median(engineTimes);
  const qpdf = median(qpdfTimes);
  const size = inputs.reduce((sum, path) => sum + readFileSync(path).length, 0);
  console.log(`input: ${FILES} files x ${PAGES} pages, ${(size / 1024).toFixed(0)} KiB in all, ${RUNS} runs each`);
  console.log(`qpdf --empty --pages median: ${qpdf.toFixed(1)} ms`);
  console.log(`mergePdfs (original sizes, bookmarks) median: ${engine.toFixed(1)} ms`);
  console.log(`ratio (engine / qpdf): ${(engine / qpdf).toFixed(2)}`);
  // qpdf has no counterpart of drawing pages onto a new size; shown for scale only.
  console.log(`mergePdfs ("Fit to A4") median: ${median(fitTimes).toFixed(1)} ms, ${(median(fitTimes) / qpdf).toFixed(2)} x qpdf`);
} finally {
  await server.close();
}
