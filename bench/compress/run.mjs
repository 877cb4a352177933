// Each compression preset against Ghostscript and qpdf on the same files in the
// same run: size, time (median) and how much of the text survives. Run from the
// project root:
//
//     node bench/compress/run.mjs [runs] [part of a document's name, to run those alone]
//
// Documents: the manuals installed on this machine (gnuplot-doc, octave-doc) when
// present, and two made here: a "scan" (pictures only) and a report whose pages
// carry text over a photo. The engine runs in Node with the same canvas package
// the tests use; in the program it runs the same code.
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { median, moduleLoader, runTool, scannedPages } from '../support.mjs';

const RUNS = Number(process.argv[2] ?? 3);
const MANUALS = ['/usr/share/doc/gnuplot/gnuplot.pdf', '/usr/share/doc/octave/liboctave.pdf', '/usr/share/doc/octave/octave.pdf'];

/** Pages `first`..`last` of `manual` scanned at 300 dpi, wrapped by img2pdf; with `recognised`, tesseract's searchable PDF of them instead. */
function scannedManual(folder, manual, first, last, recognised) {
  const pictures = scannedPages(folder, manual, first, last, 300);
  const output = join(folder, recognised ? `scan-ocr-${first}-${last}` : `scan-${first}-${last}.pdf`);
  if (!recognised) runTool('img2pdf', [...pictures, '-o', output]);
  else {
    writeFileSync(join(folder, 'pictures.txt'), pictures.join('\n'));
    // One thread: OpenMP's waiting threads take minutes a page on a loaded machine.
    execFileSync('tesseract', [join(folder, 'pictures.txt'), output, '-l', 'eng', 'pdf'], { stdio: 'ignore', env: { ...process.env, OMP_THREAD_LIMIT: '1' } });
  }
  return recognised ? `${output}.pdf` : output;
}

const have = (tool, args = ['--version']) => {
  try {
    runTool(tool, args);
    return true;
  } catch {
    return false;
  }
};

// Pages compared for the picture quality: the first few, as 150 dpi grey renders.
const COMPARED_PAGES = 3;
/** PSNR in dB of the output's renders against the source's, the pages' mean (99 where they are equal). */
function psnr(folder, sourcePath, outputPath) {
  const render = (path, prefix) => {
    runTool('pdftoppm', ['-r', '150', '-gray', '-f', '1', '-l', String(COMPARED_PAGES), path, join(folder, prefix)]);
    return readdirSync(folder).filter((name) => name.startsWith(`${prefix}-`)).sort().map((name) => join(folder, name));
  };
  const before = render(sourcePath, 'psnr-a');
  const after = render(outputPath, 'psnr-b');
  const values = before.map((page, i) => {
    const { stderr } = spawnSync('compare', ['-metric', 'PSNR', page, after[i], 'null:'], { encoding: 'utf8' });
    const value = Number.parseFloat(stderr);
    return Number.isFinite(value) ? Math.min(value, 99) : 99;
  });
  for (const file of [...before, ...after]) rmSync(file);
  return values.reduce((sum, value) => sum + value, 0) / values.length;
}

const words = (path) =>
  execFileSync('pdftotext', [path, '-'], { encoding: 'utf8', maxBuffer: 1 << 28 }).split(/\s+/).filter(Boolean).length;

async function timed(runs, work) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const start = performance.now();
    await work();
    times.push(performance.now() - start);
  }
  return median(times);
}

const server = await moduleLoader();
try {
  const { compressPdf } = await server.ssrLoadModule('/ui/advanced/compress/compressPdf.ts');
  const { nodeEnvironment, makePdf, scanPdf } = await server.ssrLoadModule('/ui/testing/compressTestSupport.ts');
  const folder = mkdtempSync(join(tmpdir(), 'korvel-bench-compress-'));
  const documents = MANUALS.filter(existsSync).map((path) => ({ name: path.split('/').pop(), path }));
  const made = [
    ['scan-30.pdf', await scanPdf(Array.from({ length: 30 }, () => [595, 842]))],
    ['report-30.pdf', await makePdf(Array.from({ length: 30 }, () => [595, 842]), { picture: true, text: 'Quarterly report with a picture' })],
  ];
  for (const [name, bytes] of made) {
    const path = join(folder, name);
    writeFileSync(path, bytes);
    documents.push({ name, path });
  }
  // Real scans: a manual's pages as img2pdf wraps them, and as tesseract makes them searchable.
  if (have('img2pdf') && existsSync(MANUALS[0])) {
    const scans = mkdtempSync(join(folder, 'scans-'));
    documents.push({ name: 'manual scan (img2pdf)', path: scannedManual(scans, MANUALS[0], 20, 23, false) });
    documents.push({ name: 'manual scan (tesseract OCR)', path: scannedManual(mkdtempSync(join(folder, 'ocr-')), MANUALS[0], 20, 23, true) });
  } else console.log('img2pdf or the gnuplot manual is missing: no rows for real scans');
  const haveGs = have('gs');
  if (!haveGs) console.log('gs not found: install ghostscript (scripts/setup.sh does) for its rows');

  const references = {
    lossless: ['qpdf', (input, output) => runTool('qpdf', ['--object-streams=generate', '--recompress-flate', '--compression-level=9', input, output])],
    balanced: ['gs /ebook', (input, output) => runTool('gs', ['-q', '-dBATCH', '-dNOPAUSE', '-dSAFER', '-sDEVICE=pdfwrite', '-dPDFSETTINGS=/ebook', `-sOutputFile=${output}`, input])],
    max: ['gs /screen', (input, output) => runTool('gs', ['-q', '-dBATCH', '-dNOPAUSE', '-dSAFER', '-sDEVICE=pdfwrite', '-dPDFSETTINGS=/screen', `-sOutputFile=${output}`, input])],
  };
  console.log(`${RUNS} runs each; size in KiB, time in ms (median), text = words of the output / words of the source,`);
  console.log(`PSNR in dB of 150 dpi renders of the first ${COMPARED_PAGES} pages against the source's`);
  console.log('document | preset | ours: size, time, text, PSNR | reference: size, time, text, PSNR | size ratio | time ratio');
  const only = process.argv[3];
  for (const doc of documents.filter(({ name }) => !only || name.includes(only))) {
    const source = new Uint8Array(readFileSync(doc.path));
    const sourceWords = Math.max(1, words(doc.path));
    for (const preset of ['lossless', 'balanced', 'max']) {
      const env = nodeEnvironment().env;
      let result;
      const ours = await timed(RUNS, async () => (result = await compressPdf(source, { preset }, env)));
      const oursPath = join(folder, `${doc.name}-${preset}-ours.pdf`);
      writeFileSync(oursPath, result.pdf);
      const [label, reference] = references[preset];
      if (label.startsWith('gs') && !haveGs) continue;
      const theirsPath = join(folder, `${doc.name}-${preset}-ref.pdf`);
      const theirs = await timed(RUNS, () => reference(doc.path, theirsPath));
      const kib = (path) => (statSync(path).size / 1024).toFixed(0);
      const kept = (path) => (words(path) / sourceWords).toFixed(2);
      const quality = (path) => psnr(folder, doc.path, path).toFixed(1);
      console.log(
        `${doc.name} (${(source.length / 1024).toFixed(0)} KiB) | ${preset} | ${kib(oursPath)}, ${ours.toFixed(0)}, ${kept(oursPath)}, ${quality(oursPath)} | ` +
          `${label}: ${kib(theirsPath)}, ${theirs.toFixed(0)}, ${kept(theirsPath)}, ${quality(theirsPath)} | ` +
          `${(statSync(oursPath).size / statSync(theirsPath).size).toFixed(2)} | ${(ours / theirs).toFixed(2)}`,
      );
    }
  }
} finally {
  await server.close();
}
