import { execFileSync } from 'node:child_process';
import { degrees, PDFDocument, type PDFPage } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { encryptPdf } from '../../security/encrypt/engine';
import { pageTexts, pdfInfo, qpdfCheck } from '../../testing/testReaders';
import { makePdf, scratch, writeTemp } from '../../testing/compressTestSupport';
import { installedFontFiles } from '../../testing/fontTestSupport';
import { listedFonts } from '../../testing/watermarkTestSupport';
import {
  batchEncryptOptions,
  batchOutputPath,
  compressPresetFor,
  initialBatchConfig,
  stampBatchWatermark,
  type BatchConfig,
} from './batchEngine';
import { batchStem, pageOutputs, pdfOutputs } from './outputNames';

const A4: [number, number] = [595, 842];
const config = (changes: Partial<BatchConfig>): BatchConfig => ({ ...initialBatchConfig(), ...changes });

/** mutool's account of what page 1 draws. */
const trace = (path: string) => execFileSync('mutool', ['trace', path, '1'], { encoding: 'utf8' });
const numbers = (text: string) => text.trim().split(/\s+/).map(Number);

describe('names and settings', () => {
  it.each([
    ['Report.PDF', 'Watermark', 'Report_watermarked.pdf'],
    ['Report.PDF', 'Encrypt', 'Report_encrypted.pdf'],
    ['Report.PDF', 'Compress', 'Report_compressed.pdf'],
    ['notes', 'Encrypt', 'notes_encrypted.pdf'],
    ['a.pdf.pdf', 'Compress', 'a.pdf_compressed.pdf'],
  ] as const)('%s for %s gives %s', (name, action, output) => {
    expect(pdfOutputs(action)(batchStem(name))).toEqual([output]);
  });

  it.each([
    ['Report.PDF', 1, 1, 'Report_page1.png'],
    ['Report.PDF', 1, 12, 'Report_page12.png'],
    ['scan', 1, 3, 'scan_page3.png'],
    ['Report.PDF', 2, 3, 'Report (2)_page3.png'],
  ])('%s, try %i, page %i gives %s', (name, attempt, page, output) => {
    expect(pageOutputs(page)(batchStem(name, attempt)).at(-1)).toBe(output);
  });

  it.each([
    ['/out', '/out/a.png'],
    ['C:\\out', 'C:\\out/a.png'],
  ])('the folder %s joins as %s', (folder, path) => {
    expect(batchOutputPath(folder, 'a.png')).toBe(path);
  });

  it.each([
    ['High', 'lossless'],
    ['Medium', 'balanced'],
    ['Low', 'balanced'],
    ['', 'balanced'],
  ])('compression quality %j uses the engine preset %s', (quality, preset) => {
    expect(compressPresetFor(quality)).toBe(preset);
  });

  it.each([
    ['', { algorithm: 'AES-256' }],
    ['owner', { algorithm: 'AES-256', ownerPassword: 'owner' }],
  ])('owner password %j passes %j', (ownerPassword, options) => {
    expect(batchEncryptOptions(config({ encryptPassword: 'user', encryptOwnerPassword: ownerPassword }))).toEqual(options);
  });

  it('starts from the initial settings', () => {
    expect(initialBatchConfig()).toEqual({
      action: 'Watermark',
      watermarkType: 'Text',
      watermarkText: 'CONFIDENTIAL',
      watermarkColor: '#000000',
      watermarkImagePath: '',
      encryptPassword: '',
      encryptOwnerPassword: '',
      compressQuality: 'Medium',
      renderDpi: 300,
    });
  });
});

describe('batch watermark', () => {
  const folder = scratch();

  it('draws the text from a quarter of the width at mid-height, upwards at 45 degrees, on every page', async () => {
    const source = await makePdf([A4, [400, 300]], { text: 'body' });
    const path = writeTemp(folder, 'text.pdf', await stampBatchWatermark(source, config({ watermarkText: 'DRAFT', watermarkColor: '#ff8000' }), null));
    qpdfCheck(path);
    expect(pageTexts(path).every((text) => text.includes('body'))).toBe(true);
    const page1 = /<fill_text colorspace="DeviceRGB" color="1 \.50196\d* 0" alpha="\.3"[^]*?font="Helvetica-Bold"[^]*?<\/span>/.exec(trace(path))![0];
    const glyphs = [...page1.matchAll(/<g unicode="(.)" glyph="\w+" x="([\d.]+)" y="([\d.]+)"/g)];
    expect(glyphs.map((g) => g[1]).join('')).toBe('DRAFT');
    const [, , x0, y0] = glyphs[0];
    expect([Number(x0), Number(y0)]).toEqual([148.75, 421]);
    // Size 40 turned 45 degrees: each axis of the text matrix is 40 / sqrt(2).
    const trm = numbers(/trm="([^"]+)"/.exec(page1)![1]);
    trm.forEach((value, i) => expect(value).toBeCloseTo([1, 1, -1, 1][i] * 40 * Math.SQRT1_2, 4));
    const page2 = execFileSync('mutool', ['trace', path, '2'], { encoding: 'utf8' });
    expect(page2).toMatch(/<g unicode="D" glyph="D" x="100" y="150"/);
  });

  // Shown 842 by 595 when turned, 400 by 300 when cropped: the start at a quarter across and half way down, as seen.
  it.each([
    ['turned a quarter', (page: PDFPage) => page.setRotation(degrees(90)), [595 - 595 / 2, 842 / 4], [-1, 1]],
    ['cropped', (page: PDFPage) => page.setCropBox(100, 150, 400, 300), [100 + 400 / 4, 150 + 300 / 2], [1, 1]],
  ])('places the text on a page %s as the page is shown, rising at 45 degrees there', async (_, shape, [x, y], [sx, sy]) => {
    const doc = await PDFDocument.create();
    shape(doc.addPage([595, 842]));
    const path = writeTemp(folder, 'shaped.pdf', await stampBatchWatermark(await doc.save(), config({ watermarkText: 'DRAFT' }), null));
    // mupdf gives each glyph's place in the page's own space, y upward.
    const glyphs = [...trace(path).matchAll(/<g unicode="(.)" glyph="\w+" x="([\d.-]+)" y="([\d.-]+)"/g)].map((g) => [Number(g[2]), Number(g[3])]);
    expect(glyphs).toHaveLength(5);
    expect(glyphs[0][0]).toBeCloseTo(x, 2);
    expect(glyphs[0][1]).toBeCloseTo(y, 2);
    const [dx, dy] = [glyphs[4][0] - glyphs[0][0], glyphs[4][1] - glyphs[0][1]];
    expect(Math.sign(dx)).toBe(sx);
    expect(dy * sy).toBeCloseTo(dx * sx, 2);
  });

  it('draws a text Helvetica cannot encode in the bundled fonts, one run after the other on the same rising line', async () => {
    const source = await makePdf([A4], { text: 'body' });
    const path = writeTemp(folder, 'unicode.pdf', await stampBatchWatermark(source, config({ watermarkText: 'Черновик 草稿' }), null, installedFontFiles()));
    qpdfCheck(path);
    // Poppler reads a slanted line glyph by glyph.
    expect(pageTexts(path)[0].replace(/\s+/g, '')).toContain('Черновик草稿');
    expect(listedFonts(path).filter((font) => font.type === 'CID TrueType')).toEqual([
      { name: 'DejaVuSans', type: 'CID TrueType', embedded: true },
      { name: 'DroidSansFallback', type: 'CID TrueType', embedded: true },
    ]);
    const spans = [...trace(path).matchAll(/<span font="([^"]+)"[^]*?<\/span>/g)].filter(([, font]) => font !== 'Helvetica');
    expect(spans.map(([, font]) => font.replace(/-\d+$/, ''))).toEqual(['DejaVuSans', 'DroidSansFallback']);
    const starts = spans.map(([span]) => /<g unicode="." glyph="\w+" x="([\d.]+)" y="([\d.]+)"/.exec(span)!.slice(1).map(Number));
    expect(starts[0]).toEqual([148.75, 421]);
    // The second run starts up and to the right along the 45 degree baseline, past the first.
    const [dx, dy] = [starts[1][0] - starts[0][0], starts[1][1] - starts[0][1]];
    expect(dx).toBeGreaterThan(100);
    expect(dy).toBeCloseTo(dx, 2);
  });

  it('rejects a text with a character no bundled font has, naming it', async () => {
    await expect(stampBatchWatermark(await makePdf([A4]), config({ watermarkText: 'Черновик 🦜' }), null, installedFontFiles())).rejects.toThrow(
      `the text has the character "🦜" (U+1F99C), which none of the program's fonts can draw`,
    );
  });

  it('draws a picture at half its pixel size about the centre, turned 45 degrees', async () => {
    const picture = execFileSync('convert', ['-size', '100x60', 'xc:#2060c0', 'png:-']);
    const source = await makePdf([A4]);
    const stamped = await stampBatchWatermark(source, config({ watermarkType: 'Image' }), { path: '/pics/Logo.PNG', bytes: picture });
    const path = writeTemp(folder, 'image.pdf', stamped);
    qpdfCheck(path);
    const [a, b, c, d, e, f] = numbers(/<fill_image alpha="\.3"[^>]* transform="([^"]+)" width="100" height="60"/.exec(trace(path))![1]);
    // mutool draws images top-down on a page flipped upside down: the picture's
    // lower-left corner is its (0, 1), and page y runs from the top.
    expect(e + c).toBeCloseTo(272.5, 3);
    expect(842 - (f + d)).toBeCloseTo(406, 3);
    expect(Math.hypot(a, b)).toBeCloseTo(50, 3);
    expect(Math.hypot(c, d)).toBeCloseTo(30, 3);
    expect(Math.atan2(-b, a) * (180 / Math.PI)).toBeCloseTo(45, 3);
  });

  it('re-saves the file unstamped for an image watermark without a picture', async () => {
    const path = writeTemp(folder, 'none.pdf', await stampBatchWatermark(await makePdf([A4]), config({ watermarkType: 'Image' }), null));
    qpdfCheck(path);
    expect(pdfInfo(path).Producer).toMatch(/pdf-lib/);
    expect(trace(path)).not.toMatch(/fill_image|fill_text alpha/);
  });

  it.each([
    ['an encrypted source', async () => encryptPdf(await makePdf([A4]), 'pw'), null, /encrypted/i],
    ['a non-PDF source', async () => new TextEncoder().encode('not a pdf'), null, /No PDF header/i],
    ['a picture that is not one', async () => makePdf([A4]), { path: 'x.jpg', bytes: new Uint8Array([1, 2, 3]) }, /SOI|JPEG/i],
  ])('rejects %s', async (_, source, image, message) => {
    const watermark = config({ watermarkType: image ? 'Image' : 'Text' });
    await expect(stampBatchWatermark(await source(), watermark, image)).rejects.toThrow(message);
  });
});
