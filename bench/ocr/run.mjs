// OCR in the real program against the tesseract command line on the same
// scanned pages in the same run: time per page, and how many of the printed
// words each reads in order. English pages are pictures of a real manual
// (gnuplot's, drawn at 200 dpi by pdftoppm), French and Russian pages are
// printed here; the program writes a searchable PDF and poppler reads it back,
// so the order of its invisible words counts too.
//   node bench/ocr/run.mjs [RUNS]   (after scripts/setup.sh; starts its own X server)
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { gunzipSync } from 'node:zlib';
import { join } from 'node:path';
import { inOrder, lettersOf, printedPicture, scannedPdf, SCAN_DPI } from '../../tests/fixtures/ocr/make.mjs';
import { launchApp, privateDisplay, scratchFolder } from '../../tests/e2e/harness.mjs';
import { median } from '../support.mjs';

// The program's bundled languages (ui/advanced/ocr/engineFiles.ts).
const BUNDLED_LANGUAGES = ['eng', 'fra'];

const runs = Number(process.argv[2] ?? 3);
const folder = scratchFolder('korvel-ocr-bench-');
const MANUAL = '/usr/share/doc/gnuplot/gnuplot.pdf';
if (!existsSync(MANUAL)) throw new Error(`${MANUAL} is missing (Debian's gnuplot-doc)`);

/** Pages `first`..`last` of the manual as 200 dpi grey pictures, with the manual's own text of them, `copies` times over. */
function manualPages(first, last, copies = 1) {
  const prefix = join(folder, `manual-${first}-${last}`);
  execFileSync('pdftoppm', ['-f', String(first), '-l', String(last), '-r', String(SCAN_DPI), '-gray', '-png', MANUAL, prefix]);
  const pictures = readdirSync(folder).filter((name) => name.startsWith(`manual-${first}-${last}-`)).sort().map((name) => join(folder, name));
  const texts = pictures.map((_, i) => execFileSync('pdftotext', ['-f', String(first + i), '-l', String(first + i), MANUAL, '-'], { encoding: 'utf8' }));
  const times = (list) => Array.from({ length: copies }, () => list).flat();
  return { pictures: times(pictures), texts: times(texts) };
}

const FRENCH = [
  'Le renard brun saute par-dessus le chien paresseux',
  'près de la rivière où les élèves étudient deux',
  'questions de géographie avant la fin de l’année.',
  'Chaque matin, le maître lit une page du journal',
  'et les enfants écrivent ce qu’ils ont compris.',
];
const RUSSIAN = [
  'Съешь же ещё этих мягких французских булок,',
  'да выпей чаю. Два вопроса по географии остались',
  'без ответа, и учитель попросил прочитать главу',
  'ещё раз до следующего урока в пятницу утром.',
  'Каждый ученик записал свои мысли в тетрадь.',
];
const printed = (name, lines) => ({
  pictures: [printedPicture(join(folder, `${name}.png`), lines, { height: 900 })],
  texts: [lines.join('\n')],
});

// Growth is measured on one page and on four copies of it, so the pages weigh the same.
const cases = [
  { name: 'English, manual page 21', language: 'eng', ...manualPages(21, 21) },
  { name: 'English, page 21 four times', language: 'eng', ...manualPages(21, 21, 4) },
  { name: 'English, manual pages 20-27', language: 'eng', ...manualPages(20, 27) },
  { name: 'French, printed page', language: 'fra', ...printed('french', FRENCH) },
  { name: 'Russian, printed page', language: 'rus', ...printed('russian', RUSSIAN) },
];
cases.forEach((item, i) => (item.file = `case-${i}-${item.language}.pdf`));
for (const item of cases) item.pdf = await scannedPdf(join(folder, item.file), item.pictures);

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

// The reference: one tesseract process per page, as a user would run it.
for (const item of cases) {
  item.cli = [];
  for (let run = 0; run < runs; run++) {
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
    item.cli.push(Number(process.hrtime.bigint() - started) / 1e6 / item.pictures.length);
  }
}

const screen = await privateDisplay();
const app = await launchApp({ env: { DISPLAY: screen.display } });
try {
  await app.waitUntilShown();
  await app.importDocuments(cases.map((item) => item.pdf));
  for (const item of cases) {
    item.ours = [];
    await app.pickDocument(item.file);
    for (let run = 0; run < runs; run++) {
      await app.click(await app.find('[data-tool="Merge"]'));
      await app.click(await app.find('[data-tool="OCR"]'));
      await app.waitFor(`return document.querySelector('[data-testid=ocr-document]')?.textContent.includes('pages');`);
      await app.execute(
        `const list = document.querySelector('[data-testid=ocr-options] select');
        list.value = arguments[0];
        list.dispatchEvent(new Event('change', { bubbles: true }));`,
        [item.language],
      );
      const out = join(folder, `${item.file.replace(/\.pdf$/, '')}-${run}_ocr.pdf`);
      app.setDialogs({ pick: [[out]] });
      // From the press to the written file: worker start, every page drawn and read, the layer and the save.
      const started = process.hrtime.bigint();
      await app.click(await app.findByText('Start OCR', '[data-testid=ocr-options] button'));
      await app.waitFor(`return ['done', 'error'].includes(document.querySelector('[data-testid=ocr-view]')?.dataset.status);`, { timeout: 600000 });
      item.ours.push(Number(process.hrtime.bigint() - started) / 1e6 / item.pictures.length);
      const card = await app.execute(`return document.querySelector('[data-testid=ocr-card]').textContent;`);
      if (!card.startsWith('OCR Complete!')) throw new Error(`${item.name}: ${card}`);
      item.oursText = execFileSync('pdftotext', [out, '-'], { encoding: 'utf8' });
    }
  }
} finally {
  await app.quit();
  screen.stop();
}

console.log(`scanned pages at ${SCAN_DPI} dpi, ${runs} runs each; times are per page (the program's include its workers' start)`);
console.log(`tesseract: OMP_THREAD_LIMIT=${CLI_THREADS}, one process per page, the program's data; program: one recognizer per page read side by side, up to min(4, cores / 2) = ${Math.max(1, Math.min(4, Math.floor(cpus().length / 2)))} on this machine's ${cpus().length} cores`);
console.log('case                          program ms  tesseract ms  ratio   words in order: program  tesseract  program~tesseract');
for (const item of cases) {
  const ours = median(item.ours);
  const cli = median(item.cli);
  const row = [
    item.name.padEnd(29),
    ours.toFixed(0).padStart(10),
    cli.toFixed(0).padStart(13),
    (ours / cli).toFixed(2).padStart(6),
    agreement(item.oursText, item.texts).toFixed(3).padStart(24),
    agreement(item.cliText, item.texts).toFixed(3).padStart(10),
    (inOrder(lettersOf(item.oursText), lettersOf(item.cliText)) / lettersOf(item.cliText).length).toFixed(3).padStart(18),
  ];
  console.log(row.join(' '));
}
const [one, four] = cases;
console.log(`per-page time, four copies of a page against one: program ${(median(four.ours) / median(one.ours)).toFixed(2)}, tesseract ${(median(four.cli) / median(one.cli)).toFixed(2)}`);
