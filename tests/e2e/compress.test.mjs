// The Compress tool in the real program: the estimate follows the panel, a run
// writes a smaller _compressed.pdf that qpdf and poppler read, a cancelled
// dialog leaves nothing behind, and an empty source ends in the error state.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { beginText, endText, moveText, PDFDocument, PDFName, PDFString, setFontAndSize, setTextRenderingMode, showText, StandardFonts, TextRenderingMode } from 'pdf-lib';
import { drawImageObject, pngImageObject } from '../fixtures/pictures/make.mjs';
import { launchApp, scratchFolder } from './harness.mjs';
import { expectNothingToStartOn } from './unopened.mjs';

const SCAN_LINE = 'Scanned page with its words recognised';

/**
 * Two A4 pages scanned at 300 dpi with grain, as img2pdf stores them, each
 * with a link; with `recognised`, the words lie over the picture as invisible
 * text, as OCR programs leave them.
 */
async function scanFixture(path, { recognised }) {
  const png = execFileSync('convert', ['-size', '2480x3508', 'xc:white', '-fill', 'black', '-pointsize', '60',
    '-annotate', '+200+400', SCAN_LINE, '-attenuate', '0.4', '+noise', 'Gaussian', '-colorspace', 'Gray', '-depth', '8', 'png:-'], { maxBuffer: 1 << 26 });
  const doc = await PDFDocument.create();
  const image = pngImageObject(doc, png);
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let i = 0; i < 2; i++) {
    const page = doc.addPage([595.28, 841.89]);
    drawImageObject(page, image, 0, 0, 595.28, 841.89);
    const link = { Type: 'Annot', Subtype: 'Link', Rect: [40, 700, 300, 730], Border: [0, 0, 0], A: { S: 'URI', URI: PDFString.of(`https://example.org/page${i + 1}`) } };
    page.node.set(PDFName.of('Annots'), doc.context.obj([doc.context.register(doc.context.obj(link))]));
    if (!recognised) continue;
    const name = page.node.newFontDictionary('F', font.ref);
    page.pushOperators(beginText(), setFontAndSize(name, 14), setTextRenderingMode(TextRenderingMode.Invisible), moveText(48, 745), showText(font.encodeText(SCAN_LINE)), endText());
  }
  writeFileSync(path, await doc.save());
  return path;
}

// Two pages showing a smooth picture, its streams stored uncompressed: large on disk, small as JPEGs.
async function makeFixtures(folder) {
  const doc = await PDFDocument.create();
  const side = 700;
  const pixels = Buffer.alloc(side * side * 3);
  for (let i = 0; i < side * side; i++) pixels.set([(i % side) * 0.6, (i / side) * 0.6, 140], i * 3);
  const png = execFileSync('convert', ['-size', `${side}x${side}`, '-depth', '8', 'rgb:-', 'png:-'], { input: pixels });
  const picture = await doc.embedPng(png);
  for (const [w, h] of [[300, 400], [400, 300]]) doc.addPage([w, h]).drawImage(picture, { x: 0, y: 0, width: w, height: h });
  const packed = join(folder, 'packed.pdf');
  writeFileSync(packed, await doc.save());
  const report = join(folder, 'Report.PDF');
  execFileSync('qpdf', ['--stream-data=uncompress', '--object-streams=disable', packed, report]);
  // Forty A4 pages: a run long enough to switch tools while it goes.
  for (let i = 0; i < 38; i++) doc.addPage([595, 842]).drawImage(picture, { x: 0, y: 0, width: 595, height: 842 });
  const long = join(folder, 'long.pdf');
  writeFileSync(long, await doc.save());
  const empty = join(folder, 'empty.pdf');
  writeFileSync(empty, '');
  const scan = await scanFixture(join(folder, 'scan.pdf'), { recognised: false });
  const ocrScan = await scanFixture(join(folder, 'ocr-scan.pdf'), { recognised: true });
  return { report, long, empty, scan, ocrScan };
}

describe('Compress tool', () => {
  let app;
  let folder;
  let files;
  const textOf = (css) => app.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [css]);
  const clickText = async (text, css) => app.click(await app.findByText(text, css));
  const notices = () => app.execute(`return window.__notices.splice(0);`);
  const savesSeen = () => app.hostLog().filter((entry) => entry.dialog === 'save');
  const cardStatus = () => app.execute(`return document.querySelector('[data-testid=compress-card]').dataset.status;`);
  const startButton = () => app.find('[data-testid=compress-options] > button');
  const buttonState = () =>
    app.execute(`const b = document.querySelector('[data-testid=compress-options] > button'); return [b.textContent, b.disabled];`);

  async function openTool() {
    await app.click(await app.find('[data-tool="Merge"]'));
    await app.click(await app.find('[data-tool="Compress"]'));
    await app.waitFor(`return document.querySelector('[data-testid=compress-options]') !== null;`);
  }


  // Presses "Compress PDF" with the save dialog answered by `answer`; waits for the run to settle.
  async function compress(answer) {
    app.setDialogs({ pick: [answer] });
    const saves = savesSeen().length;
    await app.waitFor(`return document.querySelector('[data-sonner-toast]') === null;`, { timeout: 10000 });
    await app.click(await startButton());
    await app.waitFor(`return document.querySelector('[data-testid=compress-card]').dataset.status !== 'processing';`, { timeout: 60000 });
    assert.equal(savesSeen().length, saves + 1, 'one save dialog');
    return savesSeen().at(-1);
  }

  before(async () => {
    folder = scratchFolder('korvel-compress-');
    files = await makeFixtures(folder);
    app = await launchApp();
    await app.waitUntilShown();
    await app.recordNotices();
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [[files.report, files.long, files.empty, files.scan, files.ocrScan]] });
    await clickText('Import File', 'button');
    await app.waitFor(`return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Done');`);
    await clickText('Done', 'button');
    await app.click(await app.find('[data-tool="Compress"]'));
  });
  after(() => app?.quit());

  it('shows the document with its current size and an estimate that follows the chosen preset', async () => {
    await app.waitFor(`return document.querySelector('[data-testid=compress-preview] [data-rendered=true]') !== null;`);
    const size = await textOf('[data-testid=compress-current-size]');
    const megabytes = Number(size.replace(' MB', ''));
    assert.ok(megabytes > 0.5, `size text ${size}`);
    assert.match(await textOf('[data-testid=compress-preview]'), /^Report\.PDF2 pagesCurrent Size[\d.]+ MBEstimated Size \(balanced\)~/);
    const expected = (saving) => {
      const bytes = megabytes * 1048576 * (1 - saving / 100);
      return bytes < 1048576 ? `~${(bytes / 1024).toFixed(1)} KB` : `~${(bytes / 1048576).toFixed(2)} MB`;
    };
    await app.eventually(async () => assert.equal(await textOf('[data-testid=compress-estimate]'), expected(50)));
    for (const [preset, saving] of [['max', 75], ['lossless', 10], ['balanced', 50]]) {
      await app.click(await app.find(`[data-preset=${preset}]`));
      await app.eventually(async () => assert.equal(await textOf('[data-testid=compress-estimate]'), expected(saving)));
      assert.match(await textOf('[data-testid=compress-preview]'), new RegExp(`Estimated Size \\(${preset}\\)`));
    }
    assert.equal(
      await textOf('[data-testid=compress-options]'),
      'Compression Mode' +
        'Balanced (Recommended)Smart compression. Significantly reduces size (30-70%) with minimal quality loss.' +
        'Lossless (Fast)No quality reduction. Optimizes structure only. Best for text-heavy documents. Saves 5-15%.' +
        'Max CompressionAggressive reduction. Lower quality images but maximum file size savings (up to 90%).' +
        'Compress PDF',
    );
    await app.waitFor(`return getComputedStyle(document.querySelector('[data-preset=balanced] > button')).borderColor === 'rgb(177, 42, 39)';`);
    await app.screenshot(join(folder, 'idle.png'));
  });

  it('writes a smaller _compressed.pdf that qpdf finds sound, and shows the sizes', async () => {
    await openTool();
    const out = join(folder, 'out.pdf');
    const dialog = await compress([out]);
    assert.deepEqual([dialog.title, dialog.defaultPath, dialog.filters], ['Save Compressed PDF', 'Report_compressed.pdf', [{ name: 'PDF Document', extensions: ['pdf'] }]]);
    assert.equal(await cardStatus(), 'done');
    assert.deepEqual(await notices(), ['success PDF Compressed successfully!']);
    await app.screenshot(join(folder, 'done.png'));

    execFileSync('qpdf', ['--check', out]);
    const info = execFileSync('pdfinfo', ['-f', '1', '-l', '2', out], { encoding: 'utf8' });
    assert.match(info, /^Pages:\s+2$/m);
    assert.match(info, /^Page\s+1 size:\s+300 x 400 pts/m);
    assert.match(info, /^Page\s+2 size:\s+400 x 300 pts/m);
    assert.match(execFileSync('pdfimages', ['-list', out], { encoding: 'utf8' }), / jpeg /);
    const before = statSync(files.report).size;
    const after = statSync(out).size;
    assert.ok(after < before / 4, `${after} bytes written from ${before}`);

    const view = await textOf('[data-testid=compress-card]');
    assert.match(view, /^Compression Complete!Your file has been optimized successfully\.Original Size[\d.]+ MB-\d+\.\d%New Size[\d.]+ KBCompress Another Document$/);
    // The sizes shown are the written file's.
    assert.equal(view.match(/New Size([\d.]+ KB)/)[1], `${(after / 1024).toFixed(1)} KB`);
    assert.match(await textOf('[data-testid=compress-view]'), /^Compress PDFReduce the file size of your PDF document without uploading to any server\./);
    assert.deepEqual(await buttonState(), ['Compress PDF', false]);
    await clickText('Compress Another Document', 'button');
    assert.equal(await cardStatus(), 'idle');
  });

  it('goes back to idle with the button enabled when the save dialog is cancelled', async () => {
    await openTool();
    await compress(null);
    assert.equal(await cardStatus(), 'idle');
    assert.equal(await app.execute(`return document.querySelector('[data-testid=compress-progress]');`), null);
    assert.deepEqual(await buttonState(), ['Compress PDF', false]);
    assert.deepEqual(await notices(), []);
  });

  it('offers nothing to start on an empty source', async () => {
    await openTool();
    await expectNothingToStartOn(app, 'empty.pdf');
    assert.equal(await app.execute(`return document.querySelector('[data-testid=compress-card]');`), null);
  });

  it('finishes a run left going when the tool is switched away, without freeing the next panel early', async () => {
    await app.pickDocument('long.pdf');
    await openTool();
    const first = join(folder, 'long-first.pdf');
    const second = join(folder, 'long-second.pdf');
    app.setDialogs({ pick: [[first]] });
    await app.click(await startButton());
    await app.waitFor(`return /^Compressing page [2-9][/]/.test(document.querySelector('[data-testid=compress-message]')?.textContent ?? '');`, { timeout: 30000 });
    await openTool();
    assert.deepEqual(await buttonState(), ['Compress PDF', false]);
    app.setDialogs({ pick: [[second]] });
    await app.click(await startButton());
    await app.waitFor(`return window.__notices.length > 0;`, { timeout: 60000 });
    // Forty pictures of its pages outweigh the one picture all forty pages share: the copy keeps the source.
    const kept = 'success Nothing to gain: this preset cannot make the file smaller, so the copy keeps the original bytes.';
    // On a busy machine the second run may end close behind the first.
    const seen = await notices();
    assert.deepEqual(seen, seen.length === 2 ? [kept, kept] : [kept]);
    assert.equal(existsSync(first), true);
    execFileSync('qpdf', ['--check', first]);
    // The first run's end belongs to a panel that is gone: the button stays the second run's until its file is written.
    const state = await buttonState();
    if (state[1]) assert.deepEqual(state, ['Compressing...', true]);
    else assert.equal(existsSync(second), true, 'the button was freed before the second run wrote its file');
    await app.waitFor(`return document.querySelector('[data-testid=compress-card]').dataset.status === 'done';`, { timeout: 60000 });
    assert.deepEqual([...seen, ...(await notices())], [kept, kept]);
    assert.deepEqual(readFileSync(second), readFileSync(files.long));
    assert.match(execFileSync('pdfinfo', [second], { encoding: 'utf8' }), /^Pages:\s+40$/m);
    assert.deepEqual(await buttonState(), ['Compress PDF', false]);
  });

  const links = (path) => execFileSync('pdfinfo', ['-url', path], { encoding: 'utf8' }).match(/https:\/\/example\.org\/page\d/g);

  for (const [name, recognised] of [['scan.pdf', false], ['ocr-scan.pdf', true]]) {
    it(`shrinks a 300 dpi scan stored as img2pdf does${recognised ? ', with its recognised words,' : ''} keeping its links`, async () => {
      await app.pickDocument(name);
      await openTool();
      const source = recognised ? files.ocrScan : files.scan;
      const out = join(folder, name.replace('.pdf', '-out.pdf'));
      await compress([out]);
      assert.equal(await cardStatus(), 'done');
      assert.deepEqual(await notices(), ['success PDF Compressed successfully!']);
      execFileSync('qpdf', ['--check', out]);
      assert.ok(statSync(out).size < statSync(source).size / 2, `${statSync(out).size} bytes written from ${statSync(source).size}`);
      assert.deepEqual(links(out), ['https://example.org/page1', 'https://example.org/page2']);
      const text = execFileSync('pdftotext', [out, '-'], { encoding: 'utf8' });
      assert.equal((text.match(new RegExp(SCAN_LINE, 'g')) ?? []).length, recognised ? 2 : 0);
      assert.match(execFileSync('pdfimages', ['-list', out], { encoding: 'utf8' }), / jpeg /);
      await clickText('Compress Another Document', 'button');
    });
  }
});
