import { execFileSync } from 'node:child_process';
import { degrees, PDFDocument, PDFName, PDFString, rgb } from 'pdf-lib';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { pageGeometry, pageTexts, pdfInfo, qpdfCheck } from '../../testing/testReaders';
import {
  compressPdf,
  CompressionError,
  pagePixelSize,
  pictureSettings,
  presetQuality,
  type CompressionProgress,
  type CompressionResult,
} from './compressPdf';
import { drawRawPicture, makePdf, nodeEnvironment, predictedScanPdf, scanPdf, scratch, tinyPdf, writeTemp } from '../../testing/compressTestSupport';

const MIB = 1048576;
let folder: string;
beforeAll(() => {
  folder = scratch();
  // The engine's own console lines are not under test here.
  vi.spyOn(console, 'log').mockImplementation(() => {});
});

const written = (name: string, bytes: Uint8Array) => writeTemp(folder, name, bytes);

/** One page drawn by poppler, as RGB pixels; its crop box alone with `cropped`. */
function renderedPage(path: string, page: number, cropped = false) {
  const crop = cropped ? ['-cropbox'] : [];
  const ppm = execFileSync('pdftoppm', ['-r', '36', ...crop, '-f', String(page), '-l', String(page), '-singlefile', path]);
  const header = ppm.subarray(0, 40).toString('latin1').match(/^P6\s+(\d+)\s+(\d+)\s+255\s/)!;
  return { width: Number(header[1]), height: Number(header[2]), pixels: ppm.subarray(header[0].length) };
}

/** How far apart two renders of one size are, on average per sample (0 to 255). */
function meanDifference(a: Uint8Array, b: Uint8Array) {
  let sum = 0;
  for (let i = 0; i < a.length; i++) sum += Math.abs(a[i] - b[i]);
  return sum / a.length;
}

async function compress(source: Uint8Array | ArrayBuffer, preset?: string, env = nodeEnvironment().env) {
  const seen: CompressionProgress[] = [];
  const result = await compressPdf(source, { preset, onProgress: (p) => seen.push(p) }, env);
  return { result, seen };
}

function expectConsistentStats({ pdf, stats }: CompressionResult, originalSize: number) {
  expect(stats.originalSize).toBe(originalSize);
  expect(stats.compressedSize).toBe(pdf.byteLength);
  expect(stats.bytesSaved).toBe(originalSize - pdf.byteLength);
  expect(stats.ratio).toBeCloseTo(pdf.byteLength / originalSize, 12);
  expect(stats.percentageSaved).toBeCloseTo(((originalSize - pdf.byteLength) / originalSize) * 100, 10);
  expect(stats.chunksProcessed).toBe(1);
  expect(Number.isInteger(stats.processingTime) && stats.processingTime >= 0).toBe(true);
}

describe('settings', () => {
  it.each([
    ['lossless', 1],
    ['balanced', 0.7],
    ['max', 0.5],
    ['other', 0.7],
  ])('preset %s stands for JPEG quality %d', (preset, quality) => {
    expect(presetQuality(preset)).toBe(quality);
  });

  it.each([
    ['balanced', 10 * MIB, 150, 0.7, 4096, 10],
    ['max', 10 * MIB, 120, 0.5, 4096, 10],
    ['max', 10 * MIB + 1, 100, 0.5, 4096, 10],
    ['balanced', 20 * MIB + 1, 120, 0.7, 2560, 50],
    ['max', 40 * MIB, 72, 0.375, 2560, 50],
    ['max', 50 * MIB, 72, 0.375, 2560, 50],
    ['balanced', 60 * MIB, 75, 0.5, 1536, 100],
    ['max', 50 * MIB + 1, 50, 0.35, 1536, 100],
  ] as const)('%s for %d bytes: %d dpi, quality %d, at most %d px, %d ms a page', (preset, size, dpi, quality, side, pause) => {
    const settings = pictureSettings(preset, size);
    expect(settings).toMatchObject({ resolution: dpi, longestSide: side, pauseMs: pause });
    expect(settings.quality).toBeCloseTo(quality, 12);
    expect(settings.tenthPagePauseMs).toBe(size > 50 * MIB ? 200 : 0);
  });

  it.each([
    ['A4 page', 595, 842, 150, 4096, 1239, 1754],
    ['poster, capped', 2000, 3000, 150, 4096, 2730, 4096],
    ['wide poster, capped', 3000, 2000, 150, 4096, 4096, 2730],
    ['scale limit', 100, 100, 400, 4096, 250, 250],
  ])('%s: %d x %d pt at %d dpi (cap %d) is %d x %d px', (_, width, height, dpi, cap, w, h) => {
    expect(pagePixelSize(width, height, dpi, cap)).toMatchObject({ pixelWidth: w, pixelHeight: h });
  });
});

describe('refused input', () => {
  it.each([
    ['a text', 'not bytes', {}, TypeError, 'pdfBuffer must be an ArrayBuffer'],
    ['an unknown preset', new Uint8Array([1]), { preset: 'tiny' }, RangeError, "Invalid preset: tiny. Must be 'lossless', 'balanced', or 'max'."],
  ])('%s is refused unwrapped, before any progress', async (_, source, options, kind, message) => {
    const onProgress = vi.fn();
    const failure = compressPdf(source as Uint8Array, { ...options, onProgress }, nodeEnvironment().env);
    await expect(failure).rejects.toThrow(kind);
    await expect(failure).rejects.toThrow(message);
    expect(onProgress).not.toHaveBeenCalled();
  });

  it('refuses an empty buffer as a lossless attempt on 0 bytes, whatever the preset', async () => {
    const onProgress = vi.fn();
    const error = await compressPdf(new ArrayBuffer(0), { preset: 'max', onProgress }, nodeEnvironment().env).catch((e) => e);
    expect(error).toBeInstanceOf(CompressionError);
    expect(error).toMatchObject({ name: 'CompressionError', message: 'Empty PDF buffer', attemptedPreset: 'lossless', originalSize: 0 });
    expect(onProgress).not.toHaveBeenCalled();
  });

  // An encrypted file without object streams once came back re-packed, still
  // encrypted and unreadable; it must be refused whatever the preset.
  const encrypted = async () => {
    const plain = written('plain.pdf', await makePdf([[200, 200]], { picture: true }));
    const locked = `${folder}/locked.pdf`;
    execFileSync('qpdf', ['--object-streams=disable', '--encrypt', 'user', 'owner', '256', '--', plain, locked]);
    return execFileSync('cat', [locked]);
  };
  const ownerOnly = async () => {
    const plain = written('plain-owner.pdf', await makePdf([[200, 200]]));
    const locked = `${folder}/owner-only.pdf`;
    execFileSync('qpdf', ['--encrypt', '', 'owner', '256', '--', plain, locked]);
    return execFileSync('cat', [locked]);
  };
  it.each([
    ['a file that is no PDF', 'lossless', async () => new TextEncoder().encode('hello, not a PDF'), 'the file is damaged or is not a PDF', /^PDF compression failed: Failed to parse PDF/],
    ['a file that needs a password', 'lossless', encrypted, 'the document is password-protected', /password-protected/],
    ['a file that needs a password', 'balanced', encrypted, 'the document is password-protected', /password-protected/],
    ['a file with only an owner password', 'max', ownerOnly, 'the document is password-protected', /password-protected/],
  ])('wraps the failure on %s with %s, saying why', async (_, preset, make, reason, underlying) => {
    const source = new Uint8Array(await make());
    const before = source.slice();
    const error = await compressPdf(source, { preset }, nodeEnvironment().env).catch((e) => e);
    expect(error).toBeInstanceOf(CompressionError);
    expect(error).toMatchObject({ message: `Failed to compress PDF: ${reason}`, attemptedPreset: preset, originalSize: source.byteLength, phase: 'compressing' });
    expect(error.underlyingError.message).toMatch(underlying);
    expect(source).toEqual(before);
  });

  it('needs a drawing surface for the picture presets', async () => {
    const { env } = nodeEnvironment({ makeSurface: () => { throw new Error('Image compression requires a browser environment'); } });
    const error = await compressPdf(await scanPdf([[200, 200]]), {}, env).catch((e) => e);
    expect(error.underlyingError.message).toBe('PDF compression failed: Image compression requires a browser environment');
  });

  it('ends the whole call when a page gives no 2D context', async () => {
    const { env } = nodeEnvironment();
    const make = env.makeSurface;
    let made = 0;
    env.makeSurface = (w, h) => (++made === 2 ? { width: w, height: h, getContext: () => null } : make(w, h));
    const error = await compressPdf(await scanPdf([[200, 200], [200, 200], [200, 200]]), { preset: 'max' }, env).catch((e) => e);
    expect(error.underlyingError.message).toBe('PDF compression failed: Failed to get canvas context');
  });
});

describe('lossless', () => {
  it('re-saves with object streams, keeping text and pages; qpdf finds it sound', async () => {
    const source = await makePdf([[300, 400], [500, 200]], { text: 'Lossless keeps this line' });
    const { result, seen } = await compress(source, 'lossless');
    expectConsistentStats(result, source.byteLength);
    expect(result.stats.presetUsed).toBe('lossless');
    const path = written('lossless.pdf', result.pdf);
    qpdfCheck(path);
    expect(execFileSync('qpdf', ['--show-object=trailer', path], { encoding: 'utf8' })).toMatch(/\/Type \/XRef/);
    expect(pageTexts(path)).toEqual(['Lossless keeps this line', 'Lossless keeps this line']);
    expect(pageGeometry(path).map((p) => p.size)).toEqual(['300 x 400', '500 x 200']);
    expect(seen.map((p) => [p.phase, p.progress])).toEqual([
      ['chunking', 0],
      ['compressing', 0],
      ['compressing', 20],
      ['compressing', 40],
      ['compressing', 100],
    ]);
    expect(seen.at(-1)!.message).toBe('Lossless compression complete');
  });

  it('keeps the source bytes when the re-save would be larger: a compressed file never grows', async () => {
    const source = tinyPdf();
    const { result, seen } = await compress(source.buffer as ArrayBuffer, 'lossless');
    expect(seen[3].message).toMatch(/^Lossless optimization: -\d+\.\d% reduction$/);
    expect(result.pdf).toEqual(source);
    expect(result.stats).toMatchObject({ compressedSize: source.byteLength, bytesSaved: 0, percentageSaved: 0, ratio: 1 });
    expectConsistentStats(result, source.byteLength);
  });
});

describe('picture presets', () => {
  it('draws each page without text as one JPEG, gives three-page progress in order and pauses after each page', async () => {
    const source = await scanPdf([[200, 300], [200, 300], [300, 200]]);
    const { env, pauses, surfaces } = nodeEnvironment();
    const { result, seen } = await compress(source, undefined, env);
    expect(result.stats.presetUsed).toBe('balanced');
    expectConsistentStats(result, source.byteLength);
    expect(result.stats.compressedSize).toBeLessThan(source.byteLength / 2);

    expect(seen.map((p) => p.progress)).toEqual([0, 0, 20, 40, 45, 60, 75, 90, 90, 95, 100]);
    expect(seen.map((p) => p.message)).toEqual([
      'Initializing compression...',
      'Loading PDF...',
      'Optimizing PDF structure...',
      expect.stringMatching(/^Lossless optimization: -?\d+\.\d% reduction$/),
      'Starting image compression...',
      'Compressing page 1/3...',
      'Compressing page 2/3...',
      'Compressing page 3/3...',
      'Finalizing compression...',
      `Image compression: ${(result.stats.percentageSaved).toFixed(1)}% reduction`,
      'Compression complete',
    ]);
    expect(seen[0].phase).toBe('chunking');
    expect(new Set(seen.slice(1).map((p) => p.phase))).toEqual(new Set(['compressing']));
    expect(surfaces).toEqual([[416, 625], [416, 625], [625, 416]]);
    expect(pauses).toEqual([10, 10, 10]);

    const path = written('balanced.pdf', result.pdf);
    qpdfCheck(path);
    expect(pageGeometry(path)).toEqual([
      { size: '200 x 300', rotation: 0 },
      { size: '200 x 300', rotation: 0 },
      { size: '300 x 200', rotation: 0 },
    ]);
    expect(pageTexts(path)).toEqual(['', '', '']);
    const images = execFileSync('pdfimages', ['-list', path], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean);
    expect(images.map((line) => line.trim().split(/\s+/).slice(3, 6))).toEqual([
      ['416', '625', 'rgb'],
      ['416', '625', 'rgb'],
      ['625', '416', 'rgb'],
    ]);
    expect(images.every((line) => / jpeg /.test(line))).toBe(true);
    const info = pdfInfo(path);
    expect(info.Producer).toMatch(/pdf-lib/);
    expect(info.Title).toBeUndefined();
  });

  it('renders an A4 page at 1239 x 1754 px, and a turned page unturned, keeping its turn', async () => {
    // The left half is red before the quarter turn, so it shows on top.
    const doc = await PDFDocument.create();
    drawRawPicture(doc, doc.addPage([595, 842]));
    const turned = doc.addPage([400, 200]);
    drawRawPicture(doc, turned);
    turned.drawRectangle({ x: 0, y: 0, width: 200, height: 200, color: rgb(1, 0, 0) });
    turned.setRotation(degrees(90));
    const source = await doc.save();
    const { env, surfaces } = nodeEnvironment();
    const { result } = await compress(source, 'balanced', env);
    expect(surfaces).toEqual([[1239, 1754], [833, 416]]);
    expect(result.stats.compressedSize).toBeLessThan(source.byteLength / 2);

    const path = written('rotated.pdf', result.pdf);
    expect(pageGeometry(path)[1]).toEqual({ size: '400 x 200', rotation: 90 });
    const { width, height, pixels } = renderedPage(path, 2);
    const at = (x: number, y: number) => Array.from(pixels.subarray((y * width + x) * 3, (y * width + x) * 3 + 3));
    const isRed = ([r, g, b]: number[]) => r > 200 && g < 60 && b < 60;
    const column = Math.floor(width / 2);
    expect(isRed(at(column, Math.floor(height / 4)))).toBe(true);
    expect(isRed(at(column, Math.floor((height * 3) / 4)))).toBe(false);
  });

  it('keeps the links, boxes and structure entries of a page it turns into a picture, the picture filling the crop box', async () => {
    const doc = await PDFDocument.load(await scanPdf([[400, 400], [400, 400]]));
    const annotations = [0, 1].map((page) =>
      doc.context.obj([
        doc.context.register(
          doc.context.obj({ Type: 'Annot', Subtype: 'Link', Rect: [120, 120, 200, 140], Border: [0, 0, 0], A: { S: 'URI', URI: PDFString.of(`https://example.org/${page}`) } }),
        ),
      ]),
    );
    for (const [index, page] of doc.getPages().entries()) {
      page.node.set(PDFName.of('Annots'), annotations[index]);
      page.node.set(PDFName.of('StructParents'), doc.context.obj(index));
      page.setCropBox(100, 50, 150, 250);
    }
    const source = await doc.save();
    const { env, surfaces } = nodeEnvironment();
    const { result } = await compress(source, 'balanced', env);
    expect(surfaces).toEqual([[312, 520], [312, 520]]);
    const path = written('links-kept.pdf', result.pdf);
    qpdfCheck(path);
    expect(execFileSync('pdfinfo', ['-url', path], { encoding: 'utf8' }).match(/https:\/\/example\.org\/\d/g)).toEqual([
      'https://example.org/0',
      'https://example.org/1',
    ]);
    const kept = await PDFDocument.load(result.pdf);
    for (const page of kept.getPages()) {
      expect(page.getCropBox()).toEqual({ x: 100, y: 50, width: 150, height: 250 });
      expect(page.getMediaBox()).toEqual({ x: 0, y: 0, width: 400, height: 400 });
      expect(page.node.get(PDFName.of('StructParents'))).toBeDefined();
    }
    // Poppler shows the same pixels in the crop box.
    const [before, after] = [renderedPage(written('links-source.pdf', source), 1, true), renderedPage(path, 1, true)];
    expect([after.width, after.height]).toEqual([before.width, before.height]);
    expect(meanDifference(before.pixels, after.pixels)).toBeLessThan(4);
  });

  it('redraws a scan picture stored with PNG predictors under its recognised text as a JPEG', async () => {
    const source = await predictedScanPdf(2);
    const { result } = await compress(source, 'balanced');
    expect(result.stats.compressedSize).toBeLessThan(source.byteLength / 2);
    const path = written('predicted.pdf', result.pdf);
    qpdfCheck(path);
    expect(pageTexts(path)).toEqual(['Recognised line', 'Recognised line']);
    const images = execFileSync('pdfimages', ['-list', path], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean);
    expect(images.map((line) => line.trim().split(/\s+/).slice(2, 6))).toEqual([
      ['image', '600', '600', 'rgb'],
      ['image', '600', '600', 'rgb'],
    ]);
    expect(images.every((line) => / jpeg /.test(line))).toBe(true);
    // The samples were read back right: the grey ramp shows as in the source.
    const [before, after] = [renderedPage(written('predicted-source.pdf', source), 1), renderedPage(path, 1)];
    expect(meanDifference(before.pixels, after.pixels)).toBeLessThan(8);
  });

  it('keeps the text, links and vectors of a page with text and redraws its picture as a smaller JPEG, drawing no page', async () => {
    const doc = await PDFDocument.load(await makePdf([[300, 400], [300, 400]], { picture: true, text: 'Kept after compression' }));
    const link = doc.context.register(
      doc.context.obj({ Type: 'Annot', Subtype: 'Link', Rect: [10, 10, 100, 30], Border: [0, 0, 0], A: { S: 'URI', URI: PDFString.of('https://example.org/') } }),
    );
    doc.getPage(0).node.set(PDFName.of('Annots'), doc.context.obj([link]));
    const source = await doc.save();
    const { env, surfaces } = nodeEnvironment();
    const loadRenderer = vi.fn(env.loadRenderer);
    env.loadRenderer = loadRenderer;
    const { result } = await compress(source, 'balanced', env);
    expect(surfaces).toEqual([]);
    expect(loadRenderer).not.toHaveBeenCalled();
    expect(result.stats.compressedSize).toBeLessThan(source.byteLength / 4);
    const path = written('text-kept.pdf', result.pdf);
    qpdfCheck(path);
    expect(pageTexts(path)).toEqual(['Kept after compression', 'Kept after compression']);
    expect(execFileSync('pdfinfo', ['-url', path], { encoding: 'utf8' })).toMatch(/https:\/\/example\.org\//);
    const images = execFileSync('pdfimages', ['-list', path], { encoding: 'utf8' }).split('\n').slice(2).filter(Boolean);
    expect(images.map((line) => line.trim().split(/\s+/).slice(3, 6))).toEqual([
      ['600', '600', 'rgb'],
      ['600', '600', 'rgb'],
    ]);
    expect(images.every((line) => / jpeg /.test(line))).toBe(true);
  });

  it.each(['balanced', 'max'])('decides from the content alone that a text manual without pictures has nothing to redraw (%s)', async (preset) => {
    const source = await makePdf(Array.from({ length: 12 }, () => [612, 792] as [number, number]), { text: 'Manual text' });
    const { env, surfaces } = nodeEnvironment();
    const loadRenderer = vi.fn(env.loadRenderer);
    env.loadRenderer = loadRenderer;
    const { result } = await compress(source, preset, env);
    expect([surfaces, loadRenderer.mock.calls.length]).toEqual([[], 0]);
    expect(result.stats.compressedSize).toBeLessThanOrEqual(source.byteLength);
    expect(pageTexts(written(`manual-${preset}.pdf`, result.pdf))).toEqual(Array(12).fill('Manual text'));
  });

  it('opens only with the local worker; a worker that cannot start fails the call', async () => {
    const { env } = nodeEnvironment();
    const locations: string[] = [];
    const settings = { workerSrc: '' };
    env.loadRenderer = async () => ({
      version: '4.10.38',
      GlobalWorkerOptions: settings,
      getDocument() {
        locations.push(settings.workerSrc);
        return { promise: Promise.reject(new Error('Setting up fake worker failed: "no worker".')) };
      },
    });
    await expect(compress(await scanPdf([[100, 100]]), 'max', env)).rejects.toThrow();
    expect(locations).toEqual(['/pdf.js/pdf.worker.min.mjs']);
  });

  it('keeps the source unchanged when neither candidate is smaller', async () => {
    const source = tinyPdf();
    const { result } = await compress(source, 'max');
    expect(result.pdf).toEqual(source);
    expect(result.pdf).not.toBe(source);
    expect(result.stats).toMatchObject({ compressedSize: source.byteLength, bytesSaved: 0, percentageSaved: 0, ratio: 1, presetUsed: 'max' });
  });
});
