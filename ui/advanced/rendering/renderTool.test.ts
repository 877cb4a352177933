import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { degrees, PDFDocument, rgb } from 'pdf-lib';
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { beforeAll, describe, expect, it } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { describeImage } from '../../testing/imageCheck';
import { nodeSurfaces, openInNode, pageFilesInNode } from '../../testing/pdfjsNode';
import { FAILURE_MESSAGE, renderConfig, renderedImagePath, runRender, type RenderConfig, type RenderRunSteps } from './renderTool';

const doc: DocumentRecord = { name: 'Report.PDF', size: '1 KB', date: '0', path: '/docs', full_path: '/docs/Report.PDF', is_locked: false };
const png = (quality = 1.5, backgroundColor = '#ffffff'): RenderConfig => ({ format: 'PNG', quality, backgroundColor });

let source: Uint8Array;
let preview: PDFDocumentProxy;
beforeAll(async () => {
  // Page 1 US Letter, page 2 the same turned by its own rotation entry, page 3 A4;
  // each paints only a small square, leaving the rest of the page unpainted.
  const made = await PDFDocument.create();
  for (const [size, rotation] of [[[612, 792], 0], [[612, 792], 90], [[595.28, 841.89], 0]] as const) {
    const page = made.addPage([...size]);
    page.setRotation(degrees(rotation));
    page.drawRectangle({ x: 100, y: 100, width: 50, height: 50, color: rgb(0, 0, 1) });
  }
  source = await made.save();
  preview = await openInNode(source);
});

function recordingSteps(folder: unknown, overrides: Partial<RenderRunSteps> = {}) {
  const seen: string[] = [];
  const steps: RenderRunSteps = {
    askFolder: async (title) => (seen.push(`ask ${title}`), folder),
    // A fresh copy each run: the engine is handed the bytes it is given.
    read: async (record) => (record === doc ? source.slice() : Promise.reject('No such file')),
    write: async (path, bytes) => void (writeFileSync(path, bytes), seen.push(`write ${path}`)),
    alert: (message) => void seen.push(`alert ${message}`),
    info: (message) => void seen.push(`info ${message}`),
    error: (message) => void seen.push(`error ${message}`),
    setBusy: (busy) => void seen.push(busy ? 'busy' : 'idle'),
    setError: (text) => void seen.push(`error text "${text}"`),
    setProgress: (done, total) => void seen.push(`progress ${done}/${total}`),
    engine: pageFilesInNode(),
    password: () => undefined,
    ...overrides,
  };
  return { steps, seen };
}

describe('settings and names', () => {
  it.each([
    ['PNG', 'transparent', 'transparent'],
    ['PNG', '#ffffff', '#ffffff'],
    ['JPEG', 'transparent', '#ffffff'],
  ] as const)('%s with the background %s sends %s', (format, background, sent) => {
    expect(renderConfig(format, 2, background)).toEqual({ format, quality: 2, backgroundColor: sent });
  });

  it.each([
    ['/out', 'Report.PDF', 1, 'jpeg', '/out/Report_page_1.jpeg'],
    ['D:/images', 'a.pdf', 3, 'png', 'D:/images/a_page_3.png'],
    ['D:\\images', 'a.pdf', 3, 'png', 'D:\\images\\a_page_3.png'],
    ['/out/', 'scan.pdf.pdf', 2, 'png', '/out/scan.pdf_page_2.png'],
    ['/out', 'notes', 12, 'png', '/out/notes_page_12.png'],
  ])('%s + %s page %i as %s gives %s', (folder, name, n, extension, path) => {
    expect(renderedImagePath(folder, name, n, extension)).toBe(path);
  });
});

describe('a render run', () => {
  it.each([
    ['no document', null, true, [0]],
    ['no preview document', doc, false, [0]],
    ['no page selected', doc, true, []],
  ])('does nothing with %s', async (_case, record, hasPreview, selected) => {
    const { steps, seen } = recordingSteps('/never');
    await runRender(record, hasPreview ? preview : null, selected, png(), steps);
    expect(seen).toEqual([]);
  });

  it.each([[null], [''], [['/a', '/b']], [undefined]])('ends quietly when the folder dialog answers %j', async (answer) => {
    const { steps, seen } = recordingSteps(answer);
    await runRender(doc, preview, [0], png(), steps);
    expect(seen).toEqual(['busy', 'error text ""', 'ask Select output folder for rendered images', 'idle']);
  });

  it('writes the selected pages in ascending order, named and sized by the page and the scale', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'render-'));
    const { steps, seen } = recordingSteps(folder);
    await runRender(doc, preview, new Set([2, 0, 1]), png(1.5), steps);
    const written = [1, 2, 3].map((n) => join(folder, `Report_page_${n}.png`));
    // Each page's progress line comes before its file; later pages are drawn while earlier ones are encoded.
    expect(seen.filter((line) => line.startsWith('progress'))).toEqual(['progress 1/3', 'progress 2/3', 'progress 3/3']);
    written.forEach((path, i) => expect(seen.indexOf(`progress ${i + 1}/3`)).toBeLessThan(seen.indexOf(`write ${path}`)));
    expect(seen.filter((line) => !line.startsWith('progress'))).toEqual([
      'busy',
      'error text ""',
      'ask Select output folder for rendered images',
      'info Starting render operation on Report.PDF, rendering 3 pages (Format: PNG, Scale: 1.5)',
      ...written.flatMap((path) => [`write ${path}`, `info Saved rendered page to: ${path}`]),
      `info Successfully rendered 3 pages into ${folder}`,
      `alert Successfully rendered 3 pages into ${folder}`,
      'idle',
    ]);
    expect(written.map((path) => describeImage(path))).toEqual([
      { format: 'PNG', width: 918, height: 1188, colour: '255,255,255,255' },
      // The turned page is landscape.
      { format: 'PNG', width: 1188, height: 918, colour: '255,255,255,255' },
      { format: 'PNG', width: 892, height: 1262, colour: '255,255,255,255' },
    ]);
  });

  it.each([
    ['PNG on white', png(1, '#ffffff'), 'Report_page_1.png', 'PNG', /^255,255,255,255$/],
    ['PNG on transparent', png(1, 'transparent'), 'Report_page_1.png', 'PNG', /^\d+,\d+,\d+,0$/],
    ['JPEG', { format: 'JPEG', quality: 1, backgroundColor: '#ffffff' } as const, 'Report_page_1.jpeg', 'JPEG', /^25[0-5],25[0-5],25[0-5],255$/],
  ])('%s: what the page leaves unpainted', async (_case, config, file, format, colour) => {
    const folder = mkdtempSync(join(tmpdir(), 'render-'));
    await runRender(doc, preview, [0], config, recordingSteps(folder).steps);
    const image = describeImage(join(folder, file));
    expect(image.format).toBe(format);
    expect(image.colour).toMatch(colour);
    // The page's own square stays blue: 100 pt from the left, 100 pt up from the foot.
    expect(describeImage(join(folder, file), [120, 792 - 120]).colour).toMatch(/^[0-9],[0-9],2[45][0-9],255$/);
  });

  it('renders an A4 page at scale 4 as 2381 by 3367 pixels', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'render-'));
    await runRender(doc, preview, [2], png(4), recordingSteps(folder).steps);
    expect(describeImage(join(folder, 'Report_page_3.png'))).toMatchObject({ width: 2381, height: 3367 });
  });

  it('reports a failed write with the host text; files written before it stay', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'render-'));
    let writes = 0;
    const { steps, seen } = recordingSteps(folder, {
      write: async (path, bytes) => {
        if (++writes === 2) throw 'No space left on device';
        writeFileSync(path, bytes);
      },
    });
    await runRender(doc, preview, [0, 1, 2], png(1), steps);
    expect(seen.slice(-3)).toEqual(['error Render operation failed: No space left on device', `alert ${FAILURE_MESSAGE}`, 'idle']);
    expect(readdirSync(folder)).toEqual(['Report_page_1.png']);
  });

  it('draws a page too large for a surface at the largest scale that fits, and says so', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'render-'));
    const { steps, seen } = recordingSteps(folder, { engine: pageFilesInNode({ ...nodeSurfaces, maxPixels: 1000 * 1000 }) });
    await runRender(doc, preview, [0, 2], png(4), steps);
    const notes = seen.filter((line) => line.startsWith('info ') && line.includes('too large')).map((line) => line.slice('info '.length));
    expect(seen.at(-2)).toBe([`alert Successfully rendered 2 pages into ${folder}`, ...notes].join('\n'));
    for (const [file, pageWidth, note] of [['Report_page_1.png', 612, notes[0]], ['Report_page_3.png', 595.28, notes[1]]] as const) {
      const image = describeImage(join(folder, file));
      expect(image.width * image.height).toBeLessThanOrEqual(1000 * 1000);
      expect(image.width * image.height).toBeGreaterThan(0.99 * 1000 * 1000);
      const [, page, drawn] = note.match(/^Page (\d) is too large to draw at scale 4; it was drawn at scale ([\d.]+)\.$/)!;
      expect(page).toBe(file.match(/\d/)![0]);
      expect(Number(drawn)).toBeCloseTo(image.width / pageWidth, 2);
    }
  });

  it.each([
    ['no bytes at all', new Uint8Array()],
    ['bytes that are no PNG', new TextEncoder().encode('data:,')],
  ])('fails the run and writes nothing when the encoder gives %s', async (_case, encoded) => {
    const folder = mkdtempSync(join(tmpdir(), 'render-'));
    const { steps, seen } = recordingSteps(folder, { engine: pageFilesInNode({ ...nodeSurfaces, encode: async () => encoded }) });
    await runRender(doc, preview, [0], png(1), steps);
    expect(readdirSync(folder)).toEqual([]);
    expect(seen.slice(-3)).toEqual(['error Render operation failed: Page 1 could not be encoded as PNG', `alert ${FAILURE_MESSAGE}`, 'idle']);
  });

  it('draws a password-protected document with the password it was unlocked with, and shows it nowhere', async () => {
    const scratch = mkdtempSync(join(tmpdir(), 'render-locked-'));
    writeFileSync(join(scratch, 'plain.pdf'), source);
    execFileSync('qpdf', ['--encrypt', 'Sesame-77', 'owner', '256', '--', join(scratch, 'plain.pdf'), join(scratch, 'locked.pdf')]);
    const folder = mkdtempSync(join(tmpdir(), 'render-'));
    const asked: string[] = [];
    const { steps, seen } = recordingSteps(folder, {
      read: async () => new Uint8Array(readFileSync(join(scratch, 'locked.pdf'))),
      password: (path) => (asked.push(path), 'Sesame-77'),
    });
    await runRender(doc, preview, [2, 0], png(1), steps);
    expect(asked).toEqual([doc.full_path]);
    expect(seen).toContain(`alert Successfully rendered 2 pages into ${folder}`);
    expect(readdirSync(folder)).toEqual(['Report_page_1.png', 'Report_page_3.png']);
    expect(describeImage(join(folder, 'Report_page_3.png'))).toMatchObject({ width: 595, height: 841 });
    expect(seen.filter((line) => line.includes('Sesame'))).toEqual([]);
  });

  it('reports a document that cannot be read, and writes nothing', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'render-'));
    const { steps, seen } = recordingSteps(folder, { read: () => Promise.reject('No such file or directory') });
    await runRender(doc, preview, [0], png(1), steps);
    expect(readdirSync(folder)).toEqual([]);
    expect(seen.slice(-3)).toEqual(['error Render operation failed: No such file or directory', `alert ${FAILURE_MESSAGE}`, 'idle']);
  });

  it('skips a page for which no drawing surface can be had', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'render-'));
    const { steps, seen } = recordingSteps(folder, { engine: pageFilesInNode({ ...nodeSurfaces, create: () => null }) });
    await runRender(doc, preview, [0], png(1), steps);
    expect(readdirSync(folder)).toEqual([]);
    expect(seen).toContain(`alert Successfully rendered 1 pages into ${folder}`);
  });
});
