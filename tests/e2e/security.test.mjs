// The Security tools "Watermark", "Metadata" and "Redact" in the real program:
// each writes where the scripted save dialog says, and qpdf, poppler and mupdf
// judge the files; a damaged source offers nothing to start.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PDFDocument, PDFString, StandardFonts } from 'pdf-lib';
import { HEIGHT, makePicturePdf } from '../fixtures/pictures/make.mjs';
import { launchApp, scratchFolder, until } from './harness.mjs';
import { expectNothingToStartOn } from './unopened.mjs';
import { apart } from './imageCompare.mjs';

const SHOTS = process.env.KORVEL_SHOTS; // a folder for screenshots, when looking at the screens

async function makeFixtures(folder) {
  const doc = await PDFDocument.create({ updateMetadata: false });
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const first = doc.addPage([595.28, 841.89]);
  first.drawText('Secret account 4411', { x: 100, y: 700, size: 14, font });
  // A link far from any box the tests draw.
  first.node.addAnnot(doc.context.register(doc.context.obj({ Type: 'Annot', Subtype: 'Link', Rect: [400, 80, 500, 100], A: { S: 'URI', URI: PDFString.of('https://kept.example/') } })));
  doc.addPage([612, 792]).drawText('Second page text', { x: 60, y: 400, size: 14, font });
  doc.setTitle('Quarterly Report');
  doc.setAuthor('Ada Lovelace');
  doc.setProducer('Typesetter 3 pdf-lib (https://github.com/Hopding/pdf-lib)');
  doc.setCreationDate(new Date('2021-03-04T05:06:07Z'));
  const report = join(folder, 'Report.PDF');
  writeFileSync(report, await doc.save());
  const broken = join(folder, 'broken.pdf');
  writeFileSync(broken, '%PDF-1.7\nthis file was cut short');
  const locked = join(folder, 'locked.pdf');
  execFileSync('qpdf', ['--encrypt', 'user', 'owner', '256', '--', report, locked]);
  // A 120 by 60 picture, drawn by poppler from a page of that size.
  const picture = await PDFDocument.create();
  picture.addPage([120, 60]).drawRectangle({ x: 0, y: 0, width: 60, height: 60 });
  writeFileSync(join(folder, 'picture.pdf'), await picture.save());
  execFileSync('pdftoppm', ['-r', '72', '-png', '-singlefile', join(folder, 'picture.pdf'), join(folder, 'logo')]);
  return { report, broken, locked, logo: join(folder, 'logo.png') };
}

const pdfinfo = (file) =>
  Object.fromEntries(
    execFileSync('pdfinfo', ['-isodates', file], { encoding: 'utf8' })
      .split('\n')
      .filter((line) => line.includes(':'))
      .map((line) => [line.slice(0, line.indexOf(':')), line.slice(line.indexOf(':') + 1).trim()]),
  );
const pdftotext = (file) => execFileSync('pdftotext', [file, '-'], { encoding: 'utf8' });
// The texts mupdf draws, one per span with the page it lies on (turned text included, which pdftotext breaks up).
function drawnTexts(file) {
  const spans = [];
  let page = 0;
  for (const line of execFileSync('mutool', ['trace', file], { encoding: 'utf8' }).split('\n')) {
    if (line.includes('<page ')) page++;
    else if (line.includes('<span ')) spans.push({ page, text: '' });
    else if (line.includes('<g ')) spans.at(-1).text += /unicode="([^"]*)"/.exec(line)[1];
  }
  return spans;
}

describe('Security tools', () => {
  let app;
  let folder;
  let files;
  const textOf = (css) => app.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [css]);
  const clickText = async (text, css = 'button') => app.click(await app.findByText(text, css));
  const notices = () => app.execute(`return window.__notices.splice(0);`);
  const dialogsSeen = (kind) => app.hostLog().filter((entry) => entry.dialog === kind);
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const waitUntil = (test, failure) => until(test, { timeout: 5000, message: failure });
  async function openTool(tool, options) {
    await app.click(await app.find('[data-tool="Merge"]'));
    await app.click(await app.find(`[data-tool="${tool}"]`));
    await app.waitFor(`return document.querySelector(arguments[0]) !== null;`, { args: [options] });
  }
  // Presses the tool's start button with `answer` queued for the save dialog;
  // returns the dialog the host showed and the run's notices.
  async function runTool(button, busy, answer) {
    app.setDialogs({ pick: [answer] });
    const saves = dialogsSeen('save').length;
    await app.waitFor(`return document.querySelector('[data-sonner-toast]') === null;`, { timeout: 10000 });
    await clickText(button);
    await waitUntil(() => dialogsSeen('save').length > saves, 'the save dialog was never asked for');
    if (answer) await app.waitFor(`return window.__notices.length > 0;`);
    else await sleep(300);
    await app.waitFor(`return !document.querySelector(arguments[0]);`, { args: [busy] });
    return { dialog: dialogsSeen('save').at(-1), notices: await notices() };
  }
  // Screens settle before the picture: a screenshot can show the frame before last.
  const shot = async (name) => SHOTS && (await sleep(500), await app.screenshot(join(SHOTS, `${name}.png`)));

  before(async () => {
    folder = scratchFolder('korvel-security-');
    files = await makeFixtures(folder);
    app = await launchApp();
    await app.waitUntilShown();
    await app.recordNotices();
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [[files.report, files.broken]] });
    await clickText('Import File');
    await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === 2;`);
    await clickText('Done');
  });
  after(() => app?.quit());

  describe('Watermark', () => {
    const WATERMARK = '[data-testid=watermark-options]';

    it('previews the setting over the page and pages through the document', async () => {
      await openTool('Watermark', WATERMARK);
      await app.waitFor(`return document.querySelector('[data-testid=watermark-preview] [data-rendered=true]') !== null;`);
      assert.equal(await textOf('[data-testid=watermark-page-counter]'), 'Page 1 of 2');
      assert.equal(await textOf('[data-testid=watermark-layer]'), 'CONFIDENTIAL');
      const look = await app.execute(`const s = getComputedStyle(document.querySelector('[data-testid=watermark-layer]'));
        return [s.color, s.opacity, s.fontSize, s.fontWeight];`);
      assert.deepEqual(look, ['rgb(239, 68, 68)', '0.4', '40px', '700']);
      await shot('watermark');
      await app.click(await app.find('button[aria-label="Next page"]'));
      assert.equal(await textOf('[data-testid=watermark-page-counter]'), 'Page 2 of 2');
      assert.equal(await app.execute(`return document.querySelector('button[aria-label="Next page"]').disabled;`), true);
      await app.click(await app.find('button[aria-label="Zoom in"]'));
      assert.equal(await textOf('[data-testid=watermark-zoom]'), '110%');
    });

    it('stamps the typed text on every page of _watermarked.pdf, credited to Brannock', async () => {
      await openTool('Watermark', WATERMARK);
      const field = await app.find('[data-testid=watermark-text]');
      await app.clear(field);
      await app.type(field, 'Draft copy');
      await app.click(await app.find('button[aria-label="Position 8"]'));
      await app.waitFor(`return document.querySelector('[data-testid=watermark-layer]')?.textContent === 'Draft copy';`);
      const out = join(folder, 'stamped.pdf');
      const { dialog, notices } = await runTool('Apply Watermark', '[data-testid=watermark-busy]', [out]);
      assert.deepEqual(notices, ['success Watermark applied successfully!']);
      assert.deepEqual([dialog.title, dialog.defaultPath, dialog.filters], ['Save Watermarked PDF', 'Report_watermarked.pdf', [{ name: 'PDF Document', extensions: ['pdf'] }]]);
      execFileSync('qpdf', ['--check', out]);
      assert.deepEqual(drawnTexts(out).filter((span) => span.text === 'Draft copy').map((span) => span.page), [1, 2]);
      assert.match(pdftotext(out), /Secret account 4411/);
      assert.deepEqual([pdfinfo(out).Creator, pdfinfo(out).Producer], ['Brannock', 'Brannock']);
    });

    it('stamps the chosen image, picked through the image dialog', async () => {
      await openTool('Watermark', WATERMARK);
      await clickText('Image');
      app.setDialogs({ pick: [files.logo] });
      await clickText('Upload Image');
      await app.waitFor(`return document.querySelector('[data-testid=watermark-image-name]')?.textContent === 'logo.png';`);
      const open = dialogsSeen('open').at(-1);
      assert.deepEqual([open.multiple, open.filters], [false, [{ name: 'Images', extensions: ['png', 'jpeg', 'jpg'] }]]);
      await app.waitFor(`return document.querySelector('[data-testid=watermark-layer] img[alt=Watermark]')?.complete === true;`);
      assert.equal(await textOf(`${WATERMARK} button:has(svg.lucide-upload)`), 'Change Image');
      await shot('watermark-image');
      const out = join(folder, 'stamped-image.pdf');
      const { notices } = await runTool('Apply Watermark', '[data-testid=watermark-busy]', [out]);
      assert.deepEqual(notices, ['success Watermark applied successfully!']);
      const images = execFileSync('pdfimages', ['-list', out], { encoding: 'utf8' }).trim().split('\n').slice(2);
      assert.deepEqual(images.map((line) => line.trim().split(/\s+/).slice(0, 5)), [
        ['1', '0', 'image', '120', '60'],
        ['2', '1', 'image', '120', '60'],
      ]);
    });

    it('ends silently on a cancel; a damaged source offers nothing to start', async () => {
      await openTool('Watermark', WATERMARK);
      assert.deepEqual((await runTool('Apply Watermark', '[data-testid=watermark-busy]', null)).notices, []);
      await expectNothingToStartOn(app, 'broken.pdf');
      await app.pickDocument('Report.PDF');
    });
  });

  describe('Metadata', () => {
    const METADATA = '[data-testid=metadata-options]';
    const field = (key) => `[data-testid=metadata-view] input[data-field=${key}]`;
    const formValues = () =>
      app.execute(`return Object.fromEntries([...document.querySelectorAll('[data-testid=metadata-view] input[data-field]')].map((i) => [i.dataset.field, i.value]));`);
    const ORIGINAL = { title: 'Quarterly Report', author: 'Ada Lovelace', subject: '', keywords: '', creator: '', producer: 'Typesetter 3' };
    async function openLoaded() {
      await openTool('Metadata', METADATA);
      await app.waitFor(`return document.querySelector(arguments[0])?.value === 'Quarterly Report' && !document.querySelector('[data-testid=metadata-busy]');`, { args: [field('title')] });
    }

    it('shows the information entries, the library credit taken out, and the file information', async () => {
      await openLoaded();
      assert.deepEqual(await formValues(), ORIGINAL);
      const info = await app.execute(`return [...document.querySelectorAll('[data-testid=metadata-file-info] dd')].map((d) => d.textContent);`);
      assert.equal(info.length, 3);
      assert.notEqual(info[0], 'Unknown');
      assert.match(info[0], /2021/);
      assert.deepEqual(info.slice(1), ['Unknown', '0.00 MB']);
      await shot('metadata');
    });

    it('writes the typed values to _metadata.pdf and keeps the creation date', async () => {
      await openLoaded();
      await app.clear(await app.find(field('title')));
      await app.type(await app.find(field('title')), 'Annual Report');
      await app.type(await app.find(field('keywords')), 'finance, report, 2026...');
      const out = join(folder, 'with-metadata.pdf');
      const { dialog, notices } = await runTool('Save Metadata', '[data-testid=metadata-busy]', [out]);
      assert.deepEqual(notices, ['success Metadata updated successfully!']);
      assert.deepEqual([dialog.title, dialog.defaultPath, dialog.filters], ['Save PDF with Metadata', 'Report_metadata.pdf', [{ name: 'PDF Document', extensions: ['pdf'] }]]);
      execFileSync('qpdf', ['--check', out]);
      const info = pdfinfo(out);
      assert.deepEqual(
        [info.Title, info.Author, info.Keywords, info.Producer, info.CreationDate],
        ['Annual Report', 'Ada Lovelace', 'finance report 2026...', 'Typesetter 3', '2021-03-04T05:06:07Z'],
      );
      assert.ok(Math.abs(Date.parse(info.ModDate) - Date.now()) < 120000, `modification date ${info.ModDate} is now`);
      assert.match(pdftotext(out), /Secret account 4411/);
    });

    it('clears and resets the form; a cleared save without the date update writes empty entries and no date', async () => {
      await openLoaded();
      await clickText('Clear All Metadata');
      assert.deepEqual(Object.values(await formValues()), ['', '', '', '', '', '']);
      await clickText('Reset to Original');
      assert.deepEqual(await formValues(), ORIGINAL);
      await clickText('Clear All Metadata');
      await app.click(await app.find('[data-option=updateModificationDate] input'));
      const out = join(folder, 'cleared.pdf');
      assert.deepEqual((await runTool('Save Metadata', '[data-testid=metadata-busy]', [out])).notices, ['success Metadata updated successfully!']);
      const info = pdfinfo(out);
      assert.equal(info.Title ?? '', '');
      assert.equal(info.Author ?? '', '');
      assert.equal(info.ModDate, undefined);
      const shown = execFileSync('mutool', ['show', out, 'trailer/Info'], { encoding: 'utf8' });
      for (const key of ['Title', 'Author', 'Subject', 'Keywords', 'Creator', 'Producer']) assert.match(shown, new RegExp(`/${key}\\s*<(FEFF)?>`, 'i'), key);
    });

    it('says a password-protected document is why the form is empty', async () => {
      await clickText('Import', 'header button');
      app.setDialogs({ pick: [[files.locked]] });
      await clickText('Import File');
      const unlock = '[role=dialog][aria-label="Password Required"]';
      await app.waitFor(`return document.querySelector(arguments[0]) !== null;`, { args: [unlock] });
      await app.type(await app.find(`${unlock} input[type=password]`), 'user');
      await clickText('Unlock', `${unlock} button`);
      await app.waitFor(`return document.querySelector(arguments[0]) === null;`, { args: [unlock] });
      await clickText('Done');
      await app.pickDocument('locked.pdf');
      await openTool('Metadata', METADATA);
      await app.waitFor(`return document.querySelector('[data-testid=metadata-locked]') !== null && !document.querySelector('[data-testid=metadata-busy]');`);
      assert.equal(await textOf('[data-testid=metadata-locked]'), 'This document is password-protected: its properties cannot be read or saved here.');
      assert.deepEqual(Object.values(await formValues()), ['', '', '', '', '', '']);
      await app.pickDocument('Report.PDF');
      await app.waitFor(`return document.querySelector(arguments[0])?.value === 'Quarterly Report';`, { args: [field('title')] });
      assert.equal(await textOf('[data-testid=metadata-locked]'), null);
    });

    it('offers nothing to start on a damaged source', async () => {
      await openTool('Metadata', METADATA);
      await expectNothingToStartOn(app, 'broken.pdf');
      await app.pickDocument('Report.PDF');
    });
  });

  describe('Redact', () => {
    const REDACT = '[data-testid=redact-options]';
    const boxCount = () => app.execute(`return document.querySelectorAll('[data-testid=redact-box]').length;`);
    // Drags on a page frame from one point to another, in frame units from its top-left corner (zoom 1).
    // Points are given in the viewport: an element origin would be the centre of the frame's visible part.
    async function drag(pageIndex, [x1, y1], [x2, y2]) {
      const frame = await app.find(`[data-testid=redact-page][data-page-index="${pageIndex}"]`);
      // In view, clear of the page counter that sticks to the top of the scrolled area.
      const { left, top } = await app.execute(
        `const frame = arguments[0];
         frame.scrollIntoView({ block: 'start' });
         frame.closest('[data-testid=redact-scroll]').scrollBy(0, -60);
         return frame.getBoundingClientRect().toJSON();`,
        [{ 'element-6066-11e4-a52e-4f735466cecf': frame }],
      );
      const at = (x, y) => ({ type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(left + x), y: Math.round(top + y) });
      await app.actions([
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [at(x1, y1), { type: 'pointerDown', button: 0 }, at((x1 + x2) / 2, (y1 + y2) / 2), at(x2, y2), { type: 'pointerUp', button: 0 }],
        },
      ]);
    }
    // Imports the one-page document at `path`, makes it the active one and opens Redact on it.
    async function openOnePage(path) {
      await app.importAndPick(path);
      await openTool('Redact', REDACT);
      await app.waitFor(`return document.querySelectorAll('[data-testid=redact-page]').length === 1 && document.querySelector('[data-testid=redact-page] [data-rendered=true]') && !document.querySelector('[data-testid=redact-busy]');`);
    }
    async function openLoaded() {
      await openTool('Redact', REDACT);
      await app.waitFor(`return document.querySelectorAll('[data-testid=redact-page] [data-rendered=true]').length === 2 && !document.querySelector('[data-testid=redact-busy]');`);
    }

    it('asks for a box before anything else', async () => {
      await openLoaded();
      assert.equal(await textOf('[data-testid=redact-counter]'), '2 Pages (Page 1)');
      const saves = dialogsSeen('save').length;
      await clickText('Apply Redactions');
      await waitUntil(() => dialogsSeen('message').length > 0, 'no message box was shown');
      assert.deepEqual(dialogsSeen('message').map((m) => m.message), ['Please draw at least one redaction box before applying.']);
      assert.equal(dialogsSeen('save').length, saves);
    });

    it('draws, deletes and zooms boxes; what lies under them leaves the file, the rest of the page stays', async () => {
      await openLoaded();
      await app.type(await app.find(`${REDACT} input[placeholder="e.g. REDACTED"]`), 'REDACTED');
      await drag(0, [90, 110], [400, 160]);
      await drag(1, [50, 50], [55, 300]); // 5 units wide: no box
      assert.equal(await boxCount(), 1);
      await app.click(await app.find(`${REDACT} button[title=White]`));
      await drag(0, [100, 300], [300, 400]);
      assert.equal(await boxCount(), 2);
      const styles = await app.execute(`return [...document.querySelectorAll('[data-testid=redact-box]')].map((b) => [getComputedStyle(b).backgroundColor, getComputedStyle(b).color, b.textContent]);`);
      assert.deepEqual(styles, [
        ['rgb(0, 0, 0)', 'rgb(255, 255, 255)', 'REDACTED'],
        ['rgb(255, 255, 255)', 'rgb(0, 0, 0)', 'REDACTED'],
      ]);
      await shot('redact');
      await drag(1, [350, 400], [500, 500]);
      assert.equal(await boxCount(), 3);
      // The delete button shows only while the pointer is over its box: hover, wait for it, then press it.
      const last = (await app.findAll('[data-testid=redact-box]')).at(-1);
      for (let attempt = 1; ; attempt++) {
        // Each try moves to a new point of the box: a move to where the pointer already is changes no hover.
        await app.actions([{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', duration: 0, origin: { 'element-6066-11e4-a52e-4f735466cecf': last }, x: 3 * attempt, y: 0 }] }]);
        try {
          await app.waitFor(`return getComputedStyle([...document.querySelectorAll('[data-testid=redact-box]')].at(-1).querySelector('button')).display !== 'none';`, { timeout: 2000 });
          await app.click(await app.execute(`return [...document.querySelectorAll('[data-testid=redact-box]')].at(-1).querySelector('button');`).then((ref) => Object.values(ref)[0]));
          break;
        } catch (error) {
          if (attempt === 3) throw error;
        }
      }
      assert.equal(await boxCount(), 2);

      const boxWidth = () => app.execute(`return document.querySelector('[data-testid=redact-box]').getBoundingClientRect().width;`);
      const unzoomed = await boxWidth();
      await app.keys(['\uE009', '=']);
      assert.equal(await textOf('[data-testid=redact-zoom]'), '125%');
      const box = await boxWidth();
      assert.ok(Math.abs(box / unzoomed - 1.25) < 0.01, `the box is drawn at the zoom: ${unzoomed} then ${box}`);
      await app.keys(['\uE009', '-']);

      const out = join(folder, 'redacted.pdf');
      const { dialog, notices } = await runTool('Apply Redactions', '[data-testid=redact-busy]', [out]);
      assert.deepEqual(notices, ['success Document redacted and saved successfully!']);
      assert.deepEqual([dialog.title, dialog.defaultPath, dialog.filters], ['Save Redacted PDF', 'Report_redacted.pdf', [{ name: 'PDF Document', extensions: ['pdf'] }]]);
      execFileSync('qpdf', ['--check', out]);
      assert.deepEqual([pdfinfo(out).Creator, pdfinfo(out).Producer, pdfinfo(out).Pages], ['Brannock', 'Brannock', '2']);
      const sizes = (file) => execFileSync('pdfinfo', ['-f', '1', '-l', '2', file], { encoding: 'utf8' }).match(/^Page +\d+ size:.*$/gm);
      assert.deepEqual(sizes(out), sizes(files.report));
      // Poppler's picture of page 1: where "Secret account 4411" was is now black.
      execFileSync('pdftoppm', ['-f', '1', '-l', '1', '-r', '72', '-gray', '-singlefile', out, join(folder, 'page')]);
      const pgm = readFileSync(join(folder, 'page.pgm'));
      const [header, width] = /^P5\s+(\d+)\s+\d+\s+\d+\s/.exec(pgm.subarray(0, 32).toString('latin1'));
      const grey = (x, y) => pgm[header.length + y * Number(width) + x];
      assert.deepEqual([grey(110, 137), grey(200, 137), grey(95, 115)], [0, 0, 0]);
      assert.equal(grey(80, 137), 255);
      // Page 1 keeps its drawing less what lay under the boxes: the covered text is gone from the file, the overlay is
      // written as text, no picture replaces the page, and the link outside the boxes is still there (mutool counts from 1).
      // Page 2 lost its only box before the run, so it is copied as it was.
      const [first, second] = pdftotext(out).split('\f');
      assert.doesNotMatch(first, /Secret|4411/);
      assert.match(first, /REDACTED/);
      assert.match(second, /Second page text/);
      execFileSync('mutool', ['clean', '-d', out, join(folder, 'unpacked.pdf')]);
      assert.doesNotMatch(readFileSync(join(folder, 'unpacked.pdf'), 'latin1'), /Secret account/);
      assert.deepEqual(execFileSync('pdfimages', ['-list', out], { encoding: 'utf8' }).trim().split('\n').slice(2), []);
      assert.match(execFileSync('mutool', ['show', out, 'trailer/Root/Pages/Kids/1/Annots/1/A/URI'], { encoding: 'utf8' }), /kept\.example/);
      assert.equal(await boxCount(), 2, 'the boxes stay after a run');
    });

    it('a page with a photograph crossing a box is written as its picture at print resolution, what lay outside the box still shown', async () => {
      const photo = join(folder, 'Photo.pdf');
      const doc = await PDFDocument.create();
      const font = await doc.embedFont(StandardFonts.Helvetica);
      const page = doc.addPage([595.28, 841.89]);
      page.drawText('Caption kept outside', { x: 100, y: 700, size: 20, font });
      // The logo as a JPEG, whose samples the tool cannot clear; its left half is black: 100..220 by 400..520 points.
      execFileSync('pdftoppm', ['-r', '72', '-jpeg', '-singlefile', join(folder, 'picture.pdf'), join(folder, 'logo')]);
      page.drawImage(await doc.embedJpg(new Uint8Array(readFileSync(join(folder, 'logo.jpg')))), { x: 100, y: 400, width: 240, height: 120 });
      writeFileSync(photo, await doc.save());
      await openOnePage(photo);
      await drag(0, [230, 300], [400, 460]); // over the picture's right half
      const out = join(folder, 'photo-redacted.pdf');
      const { notices } = await runTool('Apply Redactions', '[data-testid=redact-busy]', [out]);
      assert.deepEqual(notices, ['success Document redacted and saved successfully!']);
      execFileSync('qpdf', ['--check', out]);
      const pictures = execFileSync('pdfimages', ['-list', out], { encoding: 'utf8' }).trim().split('\n').slice(2);
      assert.equal(pictures.length, 1);
      assert.ok(Number(pictures[0].trim().split(/\s+/)[12]) >= 299, pictures[0]);
      assert.equal(pdftotext(out).trim(), '');
      execFileSync('pdftoppm', ['-r', '72', '-gray', '-singlefile', out, join(folder, 'photo')]);
      const pgm = readFileSync(join(folder, 'photo.pgm'));
      const [header, width] = /^P5\s+(\d+)\s+\d+\s+\d+\s/.exec(pgm.subarray(0, 32).toString('latin1'));
      const grey = (x, y) => pgm[header.length + y * Number(width) + x];
      // The caption and the logo's black half are drawn in the picture; the box is black; between them the page is white.
      const dark = (x0, x1, y0, y1) => { let n = 0; for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (grey(x, y) < 100) n++; return n; };
      assert.ok(dark(100, 320, 125, 145) > 200, 'the caption is drawn');
      assert.ok(dark(105, 215, 330, 435) > 10000, "the logo's black half is drawn");
      assert.equal(grey(320, 380), 0);
      assert.ok(grey(450, 600) > 240);
      await app.pickDocument('Report.PDF');
    });

    it('a JPEG 2000 scan crossing a box is written as its picture with the scan still shown outside the box', async () => {
      // The scan in the top left corner of an A4 page, drawn one pixel a point at zoom 1.
      const scan = await makePicturePdf(join(folder, 'Scan.pdf'), 'jpx', [595.28, 841.89]);
      await openOnePage(scan);
      await drag(0, [140, 10], [230, 150]);
      const out = join(folder, 'scan-redacted.pdf');
      const { notices } = await runTool('Apply Redactions', '[data-testid=redact-busy]', [out]);
      assert.deepEqual(notices, ['success Document redacted and saved successfully!']);
      execFileSync('qpdf', ['--check', out]);
      for (const [file, name] of [[scan, 'scan'], [out, 'scan-redacted']]) execFileSync('pdftoppm', ['-r', '72', '-png', '-singlefile', file, join(folder, name)]);
      execFileSync('convert', ['-size', '595x842', 'xc:white', join(folder, 'white.png')]);
      // Left of the box the written picture shows the scan as poppler draws the source; the box itself is black.
      const left = (name) => `${join(folder, name)}[120x${HEIGHT}+0+0]`;
      assert.ok(apart(left('scan-redacted.png'), left('scan.png')) < 0.04, 'the scan is drawn outside the box');
      assert.ok(apart(left('white.png'), left('scan.png')) > 0.3, 'a page without the scan is told apart');
      assert.equal(execFileSync('convert', [join(folder, 'scan-redacted.png'), '-crop', '80x130+145+15', '-format', '%[fx:maxima]', 'info:'], { encoding: 'utf8' }), '0');
      await app.pickDocument('Report.PDF');
    });

    it('offers nothing to start on a damaged document', async () => {
      await openLoaded();
      await expectNothingToStartOn(app, 'broken.pdf');
      await app.pickDocument('Report.PDF');
    });
  });
});
