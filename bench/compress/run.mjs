// Each compression preset against Ghostscript and qpdf on the same files in the
// same run: size, time (median) and how much of the text survives. Run from the
// project root:
//
//     node bench/compress/run.mjs [runs]
//
// Documents: the manuals installed on this machine (gnuplot-doc, octave-doc) when
// present, and two made here: a "scan" (pictures only) and a report whose pages
// carry text over a photo. The engine runs in Node with the same canvas package
// the tests use; in the program it runs the same code.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { median, moduleLoader, runTool } from '../support.mjs';

const RUNS = Number(process.argv[2] ?? 3);
const MANUALS = ['/usr/share/doc/gnuplot/gnuplot.pdf', '/usr/share/doc/octave/liboctave.pdf', '/usr/share/doc/octave/octave.pdf'];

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
  const haveGs = (() => {
    try {
      runTool('gs', ['--version']);
      return true;
    } catch {
      return false;
    }
  })();
  if (!haveGs) console.log('gs not found: install ghostscript (scripts/setup.sh does) for its rows');

  const references = {
    lossless: ['qpdf', (input, output) => runTool('qpdf', ['--object-streams=generate', '--recompress-flate', '--compression-level=9', input, output])],
    balanced: ['gs /ebook', (input, output) => runTool('gs', ['-q', '-dBATCH', '-dNOPAUSE', '-dSAFER', '-sDEVICE=pdfwrite', '-dPDFSETTINGS=/ebook', `-sOutputFile=${output}`, input])],
    max: ['gs /screen', (input, output) => runTool('gs', ['-q', '-dBATCH', '-dNOPAUSE', '-dSAFER', '-sDEVICE=pdfwrite', '-dPDFSETTINGS=/screen', `-sOutputFile=${output}`, input])],
  };
  console.log(`${RUNS} runs each; size in KiB, time in ms (median), text = words of the output / words of the source`);
  console.log('document | preset | ours: size, time, text | reference: size, time, text | size ratio | time ratio');
  for (const doc of documents) {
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
      console.log(
        `${doc.name} (${(source.length / 1024).toFixed(0)} KiB) | ${preset} | ${kib(oursPath)}, ${ours.toFixed(0)}, ${kept(oursPath)} | ` +
          `${label}: ${kib(theirsPath)}, ${theirs.toFixed(0)}, ${kept(theirsPath)} | ` +
          `${(statSync(oursPath).size / statSync(theirsPath).size).toFixed(2)} | ${(ours / theirs).toFixed(2)}`,
      );
    }
  }
} finally {
  await server.close();
}
