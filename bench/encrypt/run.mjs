// AES-256 encryption of a generated 500-page document with object streams: our engine
// against qpdf, same file, same run, in time and in the size of the file written. Run from the project root:
//
//     node bench/encrypt/run.mjs [runs]
//
// The engine is TypeScript; Vite's server-side module loader runs it in Node as it is.

import { mkdtempSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { PDFDocument, PDFName, PDFString, StandardFonts } from 'pdf-lib';
import { median, moduleLoader, runTool } from '../support.mjs';

const PAGES = 500;
const RUNS = Number(process.argv[2] ?? 7);
const USER = 'user-pass';
const OWNER = 'owner-pass';

async function makeDocument() {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  doc.setTitle('Benchmark document');
  for (let n = 1; n <= PAGES; n++) {
    const page = doc.addPage();
    for (let line = 0; line < 40; line++) {
      page.drawText(`Page ${n}, line ${line + 1}: the quick brown fox jumps over the lazy dog.`, {
        x: 40, y: 800 - line * 19, size: 10, font,
      });
    }
    // A few strings per page besides the content stream: links with addresses and titles.
    const links = [0, 1, 2].map((i) =>
      doc.context.register(
        doc.context.obj({
          Type: 'Annot', Subtype: 'Link', Rect: [40, 40 + i * 20, 200, 55 + i * 20], Border: [0, 0, 0],
          A: { S: 'URI', URI: PDFString.of(`https://example.org/page/${n}/link/${i}`) },
          Contents: PDFString.of(`Link ${i} on page ${n}`),
        }),
      ),
    );
    page.node.set(PDFName.of('Annots'), doc.context.obj(links));
  }
  return doc.save({ useObjectStreams: true });
}

const runQpdf = (args) => runTool('qpdf', args);

const server = await moduleLoader();
try {
  const { encryptPdf } = await server.ssrLoadModule('/ui/security/encrypt/index.ts');
  const folder = mkdtempSync(join(tmpdir(), 'korvel-bench-encrypt-'));
  const source = await makeDocument();
  const input = join(folder, 'in.pdf');
  const theirs = join(folder, 'qpdf.pdf');
  const ours = join(folder, 'ours.pdf');
  writeFileSync(input, source);

  // One warm-up of each, and a check that our output is sound.
  writeFileSync(ours, await encryptPdf(source, USER, { ownerPassword: OWNER }));
  runQpdf(['--check', `--password=${USER}`, ours]);
  runQpdf(['--encrypt', USER, OWNER, '256', '--', input, theirs]);

  const engineTimes = [];
  const qpdfTimes = [];
  for (let i = 0; i < RUNS; i++) {
    let start = performance.now();
    await encryptPdf(source, USER, { ownerPassword: OWNER });
    engineTimes.push(performance.now() - start);
    start = performance.now();
    runQpdf(['--encrypt', USER, OWNER, '256', '--', input, theirs]);
    qpdfTimes.push(performance.now() - start);
  }
  const engine = median(engineTimes);
  const qpdf = median(qpdfTimes);
  console.log(`document: ${PAGES} pages, ${(source.length / 1024).toFixed(0)} KiB, ${RUNS} runs each`);
  console.log(`qpdf --encrypt 256 median: ${qpdf.toFixed(1)} ms`);
  console.log(`encryptPdf AES-256 median: ${engine.toFixed(1)} ms`);
  console.log(`ratio (engine / qpdf): ${(engine / qpdf).toFixed(2)}`);
  const sizes = { source: source.length, qpdf: statSync(theirs).size, engine: statSync(ours).size };
  console.log(`sizes: source ${sizes.source} B, qpdf ${sizes.qpdf} B, engine ${sizes.engine} B`);
  console.log(`size ratio (engine / qpdf): ${(sizes.engine / sizes.qpdf).toFixed(3)}`);
} finally {
  await server.close();
}
