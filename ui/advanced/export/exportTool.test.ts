import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument, rgb } from 'pdf-lib';
import { beforeAll, describe, expect, it } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { describeImage } from '../../testing/imageCheck';
import { nodeSurfaces, pageFilesInNode } from '../../testing/pdfjsNode';
import {
  browseRequest,
  documentDestination,
  initialDestination,
  NO_DOCUMENT,
  EDITS_NOT_INCLUDED,
  runExport,
  type ExportFormat,
  type ExportQuality,
  type ExportSettings,
  type ExportSteps,
} from './exportTool';

let folder: string;
let plainPath: string;
let lockedPath: string;
const record = (full_path: string, name = 'Report.PDF'): DocumentRecord => ({
  name,
  size: '1 KB',
  date: '0',
  path: full_path.slice(0, full_path.lastIndexOf('/')),
  full_path,
  is_locked: false,
});

beforeAll(async () => {
  folder = mkdtempSync(join(tmpdir(), 'export-'));
  const made = await PDFDocument.create();
  made.addPage([612, 792]).drawRectangle({ x: 0, y: 0, width: 40, height: 40, color: rgb(1, 0, 0) });
  made.addPage([300, 200]);
  plainPath = join(folder, 'Report.PDF');
  writeFileSync(plainPath, await made.save());
  lockedPath = join(folder, 'locked.pdf');
  execFileSync('qpdf', ['--encrypt', 'user', 'owner', '256', '--', plainPath, lockedPath]);
});

/** The host's file service over the real disk, with a record of what was asked. */
function diskSteps(overrides: Partial<ExportSteps> = {}) {
  const seen: string[] = [];
  const steps: ExportSteps = {
    read: async (path) => new Uint8Array(readFileSync(path)),
    exists: async (path) => existsSync(path),
    makeFolder: async (path) => void (seen.push(`mkdir ${path}`), mkdirSync(path, { recursive: true })),
    write: async (path, bytes) => void (seen.push(`write ${path}`), writeFileSync(path, bytes)),
    log: (message) => void seen.push(`log ${message}`),
    progress: (message) => void seen.push(`progress ${message}`),
    engine: pageFilesInNode(),
    password: () => undefined,
    ...overrides,
  };
  return { steps, seen };
}

const settings = (format: ExportFormat, destination: string, quality: ExportQuality = 'Standard (Recommended)'): ExportSettings => ({
  format,
  quality,
  destination,
});

describe('destination and browsing', () => {
  it('starts in the documents folder\'s Exported_PDFs', () => {
    expect(initialDestination('/home/ann/Documents')).toBe('/home/ann/Documents/Exported_PDFs');
  });

  it.each([
    ['a document with a folder', record('/docs/Report.PDF'), '/docs'],
    ['a document without a folder', { ...record('Report.PDF'), path: '' }, '/home/ann/Documents'],
    ['a record with no path', { ...record(''), path: '' }, null],
    ['no document', null, null],
  ])('%s gives %j', (_case, doc, expected) => {
    expect(documentDestination(doc, '/home/ann/Documents')).toBe(expected);
  });

  it.each([
    ['PDF', '/docs', record('/docs/Report.PDF'), '/docs/Report_exported.pdf'],
    ['PDF', '/docs/', record('/docs/Report.PDF'), '/docs/Report_exported.pdf'],
    ['PDF', 'C:\\Out', record('/docs/Report.PDF'), 'C:\\Out\\Report_exported.pdf'],
    ['PDF', '/docs', null, '/docs/exported_document.pdf'],
  ] as const)('%s into %s suggests a name', (format, destination, doc, defaultPath) => {
    expect(browseRequest(format, destination, doc)).toEqual({
      dialog: 'save',
      options: { defaultPath, filters: [{ name: 'PDF Document', extensions: ['pdf'] }] },
    });
  });

  it.each(['PNG', 'JPEG', 'SVG'] as const)('%s asks for a folder', (format) => {
    expect(browseRequest(format, '/docs', null)).toEqual({
      dialog: 'open',
      options: { directory: true, multiple: false, title: 'Select Destination Folder' },
    });
  });
});

describe('an export run', () => {
  it.each([
    ['PDF', true],
    ['PNG', true],
    ['PDF', false],
  ] as const)('of %s says the editor\'s edits are not included only when there are some (%s)', async (format, edited) => {
    const out = mkdtempSync(join(tmpdir(), 'export-edits-'));
    const asked: string[] = [];
    const { steps } = diskSteps();
    const status = await runExport(record(plainPath), settings(format, out, 'Low (Small File Size)'), {
      ...steps,
      hasEdits: (path) => (asked.push(path), edited),
    });
    expect(status.kind).toBe('success');
    expect(status.message.endsWith(`. ${EDITS_NOT_INCLUDED}`)).toBe(edited);
    expect(status.message.startsWith('Successfully exported ')).toBe(true);
    expect(asked).toEqual([plainPath]);
  });

  it('needs an active document and then does nothing else', async () => {
    const { steps, seen } = diskSteps();
    let started = false;
    expect(await runExport(null, settings('PDF', folder), steps, () => (started = true))).toEqual({ kind: 'error', message: NO_DOCUMENT });
    expect([started, seen]).toEqual([false, []]);
  });

  it.each([
    ['a folder that does not exist yet', 'new/deeper', 'new/deeper/Report_exported.pdf', ['mkdir new/deeper']],
    ['a folder ending in a separator', '/', 'Report_exported.pdf', []],
    ['a file path ending in .PDF', 'named/copy.PDF', 'named/copy.PDF', ['mkdir named']],
  ])('copies the file unchanged into %s', async (_case, destination, target, made) => {
    const out = mkdtempSync(join(tmpdir(), 'export-copy-'));
    const { steps, seen } = diskSteps();
    const status = await runExport(record(plainPath), settings('PDF', join(out, destination), 'Maximum (Print Ready)'), steps);
    const written = join(out, target);
    expect(status).toEqual({ kind: 'success', message: `Successfully exported PDF to: ${written}` });
    expect(seen).toEqual([...made.map((m) => m.replace('mkdir ', `mkdir ${out}/`)), `write ${written}`, `log ${status.message}`]);
    expect(Buffer.compare(readFileSync(written), readFileSync(plainPath))).toBe(0);
    execFileSync('qpdf', ['--check', written]);
  });

  it.each([
    ['PNG', 'Low (Small File Size)', 'png', 'PNG', [612, 792], [300, 200]],
    ['JPEG', 'High Quality (300 DPI)', 'jpg', 'JPEG', [2550, 3300], [1250, 833]],
    ['SVG', 'Standard (Recommended)', 'svg', 'SVG', [918, 1188], [450, 300]],
  ] as const)('writes %s page images at %s', async (format, quality, extension, reads, first, second) => {
    const out = join(mkdtempSync(join(tmpdir(), 'export-images-')), 'pages');
    const { steps, seen } = diskSteps();
    // A destination naming a PDF file puts the pages beside it.
    const status = await runExport(record(plainPath), settings(format, join(out, 'ignored.pdf'), quality), steps);
    expect(status).toEqual({ kind: 'success', message: `Successfully exported 2 page(s) to folder: ${out}` });
    expect(seen.filter((line) => line.startsWith('progress'))).toEqual(['progress Exporting page 1 of 2...', 'progress Exporting page 2 of 2...']);
    expect(readdirSync(out).sort()).toEqual([`Report_page_1.${extension}`, `Report_page_2.${extension}`]);
    const pages = [1, 2].map((n) => describeImage(join(out, `Report_page_${n}.${extension}`)));
    expect(pages.map(({ format: f, width, height }) => [f, width, height])).toEqual([
      [reads, ...first],
      [reads, ...second],
    ]);
    // The library's white page under the page's red corner square.
    expect(pages[1].colour).toMatch(/^25[0-5],25[0-5],25[0-5],255$/);
    if (format === 'SVG') execFileSync('xmllint', ['--noout', join(out, 'Report_page_1.svg')]);
  });

  it('draws a page too large for a surface at the largest scale that fits, and says so in the outcome', async () => {
    const out = mkdtempSync(join(tmpdir(), 'export-large-'));
    const { steps } = diskSteps({ engine: pageFilesInNode({ ...nodeSurfaces, maxPixels: 2000 * 2000 }) });
    const status = await runExport(record(plainPath), settings('PNG', out, 'Maximum (Print Ready)'), steps);
    const first = describeImage(join(out, 'Report_page_1.png'));
    expect(first.width * first.height).toBeLessThanOrEqual(2000 * 2000);
    // The small second page fits at scale 4 and is drawn so.
    expect(describeImage(join(out, 'Report_page_2.png'))).toMatchObject({ width: 1200, height: 800 });
    expect(status.message).toMatch(
      new RegExp(`^Successfully exported 2 page\\(s\\) to folder: ${out} Page 1 is too large to draw at scale 4; it was drawn at scale (\\d\\.\\d\\d)\\.$`),
    );
    expect(Number(status.message.match(/drawn at scale (\d\.\d\d)/)![1])).toBeCloseTo(first.width / 612, 2);
  });

  it('copies a password-protected file, but cannot draw its pages', async () => {
    const out = mkdtempSync(join(tmpdir(), 'export-locked-'));
    const locked = record(lockedPath, 'locked.pdf');
    expect(await runExport(locked, settings('PDF', out), diskSteps().steps)).toMatchObject({ kind: 'success' });
    execFileSync('qpdf', ['--check', '--password=user', join(out, 'locked_exported.pdf')]);
    expect(await runExport(locked, settings('PNG', out), diskSteps().steps)).toEqual({ kind: 'error', message: 'Export failed: the document is password-protected' });
    expect(readdirSync(out)).toEqual(['locked_exported.pdf']);
  });

  it('draws the pages of a password-protected file with the password it was unlocked with, and shows it nowhere', async () => {
    const out = join(mkdtempSync(join(tmpdir(), 'export-unlocked-')), 'pages');
    const { steps, seen } = diskSteps({ password: (path) => (path === lockedPath ? 'user' : undefined) });
    const status = await runExport(record(lockedPath, 'locked.pdf'), settings('PNG', out, 'Low (Small File Size)'), steps);
    expect(status).toEqual({ kind: 'success', message: `Successfully exported 2 page(s) to folder: ${out}` });
    expect(describeImage(join(out, 'locked_page_2.png'))).toMatchObject({ format: 'PNG', width: 300, height: 200 });
    expect(seen.filter((line) => line.includes('user'))).toEqual([]);
  });

  it('reports a host failure in the host\'s own words; earlier pages stay', async () => {
    const out = mkdtempSync(join(tmpdir(), 'export-fail-'));
    let writes = 0;
    const { steps } = diskSteps({
      write: async (path, bytes) => {
        if (++writes === 2) throw 'failed to write file: No space left on device';
        writeFileSync(path, bytes);
      },
    });
    expect(await runExport(record(plainPath), settings('PNG', out), steps)).toEqual({ kind: 'error', message: 'Export failed: failed to write file: No space left on device' });
    expect(readdirSync(out)).toEqual(['Report_page_1.png']);
    const unreadable = await runExport(record(join(folder, 'missing.pdf')), settings('PDF', out), diskSteps({ read: () => Promise.reject('No such file') }).steps);
    expect(unreadable).toEqual({ kind: 'error', message: 'Export failed: No such file' });
  });
});
