import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { describeImage } from '../../testing/imageCheck';
import { runBatch } from './batchTool';
import { config, engineDrawingOn, makeSources, nodeSurfaces, outputs, record, recordingSteps, scratch, threeFileRun, writeTemp } from '../../testing/batchTestSupport';

const readSource = async (file: DocumentRecord) => new Uint8Array(readFileSync(file.full_path));

let files: DocumentRecord[];
beforeAll(async () => ({ files } = await makeSources({ text: false })));

describe('"Render"', () => {
  it('writes one PNG per page of each sound file at 72 DPI and logs each outcome', async () => {
    const out = scratch();
    const { steps, seen, done } = recordingSteps(out);
    await runBatch(files, config({ action: 'Render', renderDpi: 72 }), steps);
    expect(outputs(out)).toEqual(['Report_page1.png', 'Report_page2.png', 'notes_page1.png']);
    expect(done).toEqual([0, 1, 2]);
    expect(seen).toEqual(threeFileRun('Render'));
    expect(describeImage(join(out, 'Report_page1.png'))).toMatchObject({ format: 'PNG', width: 595, height: 842, colour: '255,255,255,255' });
    expect(describeImage(join(out, 'Report_page1.png'), [40, 800]).colour).toBe('0,0,255,255');
    expect(describeImage(join(out, 'Report_page2.png'))).toMatchObject({ width: 300, height: 200 });
  });

  it('renders an A4 page at 300 DPI as 2479 x 3508 pixels, one message per page', async () => {
    const out = scratch();
    const messages: string[] = [];
    const { steps } = recordingSteps(out, { setMessage: (text) => void messages.push(text) });
    await runBatch([files[0]], config({ action: 'Render', renderDpi: 300 }), steps);
    expect(describeImage(join(out, 'Report_page1.png'))).toMatchObject({ width: 2479, height: 3508 });
    expect(messages).toEqual(['Processing Report.PDF...', 'Rendering Report.PDF (Page 1/2)...', 'Rendering Report.PDF (Page 2/2)...', '']);
  });

  it('keeps the pages written before a write fails, and goes on with the next file', async () => {
    const out = scratch();
    let writes = 0;
    const { steps, seen } = recordingSteps(out, {
      write: async (path, bytes) => {
        if (++writes === 2) throw 'Permission denied';
        writeFileSync(path, bytes);
      },
    });
    await runBatch([files[0], files[2]], config({ action: 'Render', renderDpi: 72 }), steps);
    expect(outputs(out)).toEqual(['Report_page1.png', 'notes_page1.png']);
    expect(seen).toContain('error Batch process failed for Report.PDF: Permission denied');
  });

  it('fails the file, not the run, when the encoder gives no image, and draws too large pages smaller, saying so', async () => {
    const out = scratch();
    const { steps, seen } = recordingSteps(out);
    const empty = engineDrawingOn({ ...nodeSurfaces, encode: async () => new Uint8Array() });
    await runBatch([files[0]], config({ action: 'Render', renderDpi: 72 }), { ...steps, engine: empty });
    expect(outputs(out)).toEqual([]);
    expect(seen).toContain('error Batch process failed for Report.PDF: Page 1 could not be encoded as PNG');

    const small = engineDrawingOn({ ...nodeSurfaces, maxPixels: 1000 * 1000 });
    await runBatch([files[0]], config({ action: 'Render', renderDpi: 300 }), { ...steps, engine: small });
    const image = describeImage(join(out, 'Report_page1.png'));
    expect(image.width * image.height).toBeLessThanOrEqual(1000 * 1000);
    expect(seen).toContain(`info Report.PDF: Page 1 is too large to draw at scale 4.17; it was drawn at scale ${(image.width / 595).toFixed(2)}.`);
    expect(seen).toContain('info Batch Render successful for Report.PDF');
  });

  it('leaves out a page that gets no drawing surface, without failing the file', async () => {
    const out = scratch();
    const { steps, seen } = recordingSteps(out);
    await runBatch([files[2]], config({ action: 'Render' }), { ...steps, engine: engineDrawingOn({ ...nodeSurfaces, create: () => null }) });
    expect(outputs(out)).toEqual([]);
    expect(seen).toContain('info Batch Render successful for notes');
  });
});

describe('"Render" output names', () => {
  it('gives a second same-named source and a set with an existing page its own names', async () => {
    const [first, second] = [scratch(), scratch()];
    const twoPages = record(writeTemp(first, 'Report.PDF', await readSource(files[0])));
    const onePage = record(writeTemp(second, 'Report.PDF', await readSource(files[2])));
    const out = scratch();
    writeFileSync(join(out, 'Report_page2.png'), 'kept as it was');
    const { steps, seen } = recordingSteps(out);
    await runBatch([twoPages, onePage], config({ action: 'Render', renderDpi: 72 }), steps);
    expect(outputs(out)).toEqual(['Report (2)_page1.png', 'Report (2)_page2.png', 'Report_page1.png', 'Report_page2.png']);
    expect(readFileSync(join(out, 'Report_page2.png'), 'utf8')).toBe('kept as it was');
    expect(describeImage(join(out, 'Report (2)_page2.png'))).toMatchObject({ width: 300, height: 200 });
    expect(describeImage(join(out, 'Report_page1.png'))).toMatchObject({ width: 595, height: 842 });
    expect(seen).toContain('info Report.PDF: written as Report (2)_page1.png to Report (2)_page2.png, since a name of Report_page1.png to Report_page2.png is taken');
  });
});
