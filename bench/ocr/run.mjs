// OCR in the real program against the tesseract command line on the same
// scanned pages in the same run: time and processor time per page, on one page
// and on four, and how many of the printed words each reads in order. The
// pages are scans of real manuals (an English, a Russian and a French one from
// Debian's TeX Live documentation): drawn by pdftoppm, given grain and a slight turn,
// wrapped by img2pdf. The program writes a searchable PDF and poppler reads it
// back, so the order of its invisible words counts too.
//   node bench/ocr/run.mjs [RUNS]   (after scripts/setup.sh --bench; starts its own X server)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { gunzipSync } from 'node:zlib';
import { join } from 'node:path';
import { inOrder, lettersOf, SCAN_DPI } from '../../tests/fixtures/ocr/make.mjs';
import { launchApp, privateDisplay, scratchFolder } from '../../tests/e2e/harness.mjs';
import { childrenProcessorTime, median, processorTimeOf, scannedPages } from '../support.mjs';

// The program's bundled languages (ui/advanced/ocr/engineFiles.ts).
const BUNDLED_LANGUAGES = ['eng', 'fra'];

const runs = Number(process.argv[2] ?? 3);
const folder = scratchFolder('korvel-ocr-bench-');
const MANUALS = {
  eng: '/usr/share/doc/texlive-doc/latex/amsmath/amsldoc.pdf',
  rus: '/usr/share/doc/texlive-doc/latex/lshort-russian/lshortru.pdf',
  fra: '/usr/share/doc/texlive-doc/latex/coffeestains/coffeestains-fr.pdf',
};
for (const [language, path] of Object.entries(MANUALS))
  if (!existsSync(path)) throw new Error(`${path} is missing (the ${language} manual: scripts/setup.sh --bench installs it)`);

// The Russian manual's fonts map its letters to Latin-1 codes of their Windows-1251 bytes.
const cyrillicBytes = (text) => new TextDecoder('windows-1251').decode(Buffer.from(text, 'latin1'));
const TEXT_OF = { eng: (text) => text, rus: cyrillicBytes, fra: (text) => text };

/** Pages `first`..`last` of the language's manual scanned, with the manual's own text of them. */
function scans(language, first, last) {
  const manual = MANUALS[language];
  const pictures = scannedPages(folder, manual, first, last, SCAN_DPI);
  const texts = pictures.map((_, i) => TEXT_OF[language](execFileSync('pdftotext', ['-f', String(first + i), '-l', String(first + i), manual, '-'], { encoding: 'utf8' })));
  return { language, pictures, texts };
}

const cases = [
  { name: 'English, 1 page', ...scans('eng', 9, 9) },
  { name: 'English, 4 pages', ...scans('eng', 9, 12) },
  { name: 'Russian, 1 page', ...scans('rus', 20, 20) },
  { name: 'Russian, 4 pages', ...scans('rus', 20, 23) },
  { name: 'French, 1 page', ...scans('fra', 2, 2) },
  { name: 'French, 4 pages', ...scans('fra', 1, 4) },
];
for (const [i, item] of cases.entries()) {
  item.file = `case-${i}-${item.language}.pdf`;
  item.pdf = join(folder, item.file);
  execFileSync('img2pdf', [...item.pictures, '-o', item.pdf]);
}

const agreement = (reading, texts) => {
  const expected = lettersOf(texts.join('\n'));
  return inOrder(lettersOf(reading), expected) / expected.length;
};

// The reference reads with the same data as the program: its bundled languages
// unpacked into a folder of their own, the others from the system's packages.
const bundledData = join(folder, 'tessdata');
mkdirSync(bundledData);
for (const language of BUNDLED_LANGUAGES)
  writeFileSync(join(bundledData, `${language}.traineddata`), gunzipSync(readFileSync(`node_modules/@tesseract.js-data/${language}/4.0.0_best_int/${language}.traineddata.gz`)));
const dataFor = (language) => (BUNDLED_LANGUAGES.includes(language) ? ['--tessdata-dir', bundledData] : []);
// One thread, as each of the program's recognizers has.
const CLI_THREADS = '1';
const RECOGNIZERS = Math.max(1, Math.min(4, Math.floor(cpus().length / 2)));

/** The reference: one tesseract process per page, one after another, as a user would run it. */
function cliRun(item) {
  const processor = childrenProcessorTime();
  const started = process.hrtime.bigint();
  item.cliText = item.pictures
    .map((picture) =>
      execFileSync('tesseract', [picture, '-', '-l', item.language, ...dataFor(item.language)], {
        encoding: 'utf8',
        stdio: ['ignore', 'pipe', 'ignore'],
        env: { ...process.env, OMP_THREAD_LIMIT: CLI_THREADS },
      }),
    )
    .join('\n');
  const pages = item.pictures.length;
  return { wall: Number(process.hrtime.bigint() - started) / 1e6 / pages, processor: (childrenProcessorTime() - processor) / pages };
}

const screen = await privateDisplay();
const app = await launchApp({ env: { DISPLAY: screen.display } });
const programProcesses = `KORVEL_HOST_LOG=${app.logFile}`;

// Before the session's first run the options show a while, as a user looks them over.
const FIRST_RUN_PAUSE_MS = 5000;

/** One run in the program, from the press of Start OCR to the written file: workers' start, every page drawn and read, the layer and the save. */
async function programRun(item, run, pause = 0) {
  await app.click(await app.find('[data-tool="Merge"]'));
  await app.click(await app.find('[data-tool="OCR"]'));
  await app.waitFor(`return document.querySelector('[data-testid=ocr-document]')?.textContent.includes('pages');`);
  await app.execute(
    `const list = document.querySelector('[data-testid=ocr-options] select');
    list.value = arguments[0];
    list.dispatchEvent(new Event('change', { bubbles: true }));`,
    [item.language],
  );
  await new Promise((resolve) => setTimeout(resolve, pause));
  const out = join(folder, `${item.file.replace(/\.pdf$/, '')}-${run}_ocr.pdf`);
  app.setDialogs({ pick: [[out]] });
  const processor = processorTimeOf(programProcesses);
  const started = process.hrtime.bigint();
  await app.click(await app.findByText('Start OCR', '[data-testid=ocr-options] button'));
  await app.waitFor(`return ['done', 'error'].includes(document.querySelector('[data-testid=ocr-view]')?.dataset.status);`, { timeout: 900000 });
  const pages = item.pictures.length;
  const measured = { wall: Number(process.hrtime.bigint() - started) / 1e6 / pages, processor: (processorTimeOf(programProcesses) - processor) / pages };
  const card = await app.execute(`return document.querySelector('[data-testid=ocr-card]').textContent;`);
  if (!card.startsWith('OCR Complete!')) throw new Error(`${item.name}: ${card}`);
  item.oursText = execFileSync('pdftotext', [out, '-'], { encoding: 'utf8' });
  return measured;
}

let first;
try {
  await app.waitUntilShown();
  await app.importDocuments(cases.map((item) => item.pdf));
  for (const item of cases) {
    item.ours = [];
    item.cli = [];
    await app.pickDocument(item.file);
    // Turn about, so both sides meet the machine's load alike.
    for (let run = 0; run < runs; run++) {
      item.cli.push(cliRun(item));
      const measured = await programRun(item, run, first ? 0 : FIRST_RUN_PAUSE_MS);
      // The session's first run compiles the engine and warms it up; it stands apart.
      if (first) item.ours.push(measured);
      else first = { item, measured, cli: item.cli.pop() };
    }
  }
} finally {
  await app.quit();
  screen.stop();
}

const ms = (value) => value.toFixed(0);
const of = (list, key) => median(list.map((entry) => entry[key]));
console.log(`scanned pages at ${SCAN_DPI} dpi (img2pdf), ${runs} runs a case taken in turn with the reference; per page: time and processor time, in ms`);
console.log(
  `tesseract ${execFileSync('tesseract', ['--version'], { encoding: 'utf8' }).split('\n')[0].split(' ')[1]}: OMP_THREAD_LIMIT=${CLI_THREADS}, one process per page, the program's data; ` +
    `program: ${RECOGNIZERS} recognizer${RECOGNIZERS > 1 ? 's' : ''} side by side (min(4, cores / 2), ${cpus().length} cores), one engine thread each; ` +
    'its times include the workers\u2019 start and the save',
);
console.log('case               program ms  cpu ms | tesseract ms  cpu ms | ratio: time  cpu | words in order: program  tesseract  program~tesseract');
for (const item of cases) {
  if (item.ours.length === 0) continue;
  const ours = { wall: of(item.ours, 'wall'), processor: of(item.ours, 'processor') };
  const cli = { wall: of(item.cli, 'wall'), processor: of(item.cli, 'processor') };
  const row = [
    item.name.padEnd(18),
    ms(ours.wall).padStart(10),
    ms(ours.processor).padStart(7),
    '|',
    ms(cli.wall).padStart(12),
    ms(cli.processor).padStart(7),
    '|',
    (ours.wall / cli.wall).toFixed(2).padStart(11),
    (ours.processor / cli.processor).toFixed(2).padStart(4),
    '|',
    agreement(item.oursText, item.texts).toFixed(3).padStart(22),
    agreement(item.cliText, item.texts).toFixed(3).padStart(10),
    (inOrder(lettersOf(item.oursText), lettersOf(item.cliText)) / lettersOf(item.cliText).length).toFixed(3).padStart(18),
  ];
  console.log(row.join(' '));
}
console.log(
  `the session's first run (${first.item.name}, Start pressed ${FIRST_RUN_PAUSE_MS / 1000} s after the options showed, engine compiled and warmed up): program ${ms(first.measured.wall)} ms, cpu ${ms(first.measured.processor)} ms a page; ` +
    `tesseract ${ms(first.cli.wall)} ms, cpu ${ms(first.cli.processor)} ms; ratio ${(first.measured.wall / first.cli.wall).toFixed(2)}`,
);
const growth = (language) => {
  const [one, four] = cases.filter((item) => item.language === language);
  return `${language}: program ${(of(four.ours, 'wall') / of(one.ours, 'wall')).toFixed(2)}, tesseract ${(of(four.cli, 'wall') / of(one.cli, 'wall')).toFixed(2)}`;
};
console.log(`time a page on four pages against one page: ${Object.keys(MANUALS).map(growth).join('; ')}`);
