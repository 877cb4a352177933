import { describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { fakeCopySteps } from '../../testing/fakeCopySteps';
import { initialWatermarkConfig } from './watermarkEngine';
import { imageFileName, runWatermark } from './watermarkTool';
import { makeImage, makePdf, trace, writeTemp } from '../../testing/watermarkTestSupport';
import { overChannel } from '../../testing/engines';
import { watermarkEngines } from './engine';
import { installedFontFiles } from '../../testing/fontTestSupport';
import { watermarkPdf } from './watermarkEngine';
import { byArgs } from '../../shared/engineCalls';

const engine = overChannel(watermarkEngines);

const doc: DocumentRecord = { name: 'Scan.PDF', size: '', date: '0', path: '/d', full_path: '/d/Scan.PDF', is_locked: false };

describe('a watermark run', () => {
  it('reads the chosen image once and stamps it; writes Scan_watermarked.pdf', async () => {
    const png = await makeImage(40, 20, 'png');
    const { steps, seen, written } = fakeCopySteps({}, await makePdf([[300, 300]]));
    const readImage = vi.fn(async () => png);
    await runWatermark(doc, { ...initialWatermarkConfig(), type: 'image', imagePath: '/p/logo.png' }, { ...steps, readImage, engine });
    expect(seen).toEqual(['busy', 'ask Scan_watermarked.pdf', 'read /d/Scan.PDF', 'write /out/chosen.pdf', 'success Watermark applied successfully!', 'idle']);
    expect(readImage).toHaveBeenCalledExactlyOnceWith('/p/logo.png');
    expect(trace(writeTemp(written[0])).images).toHaveLength(1);
  });

  it('writes the file unstamped and reports success when the image cannot be read', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { steps, seen, written } = fakeCopySteps({}, await makePdf([[300, 300]]));
    await runWatermark(doc, { ...initialWatermarkConfig(), type: 'image', imagePath: '/gone.png' }, { ...steps, readImage: () => Promise.reject('missing'), engine });
    expect(error).toHaveBeenCalledWith('Failed to load image:', 'missing');
    expect(seen.at(-2)).toBe('success Watermark applied successfully!');
    expect(trace(writeTemp(written[0])).images).toHaveLength(0);
    error.mockRestore();
  });

  it('reports "Failed to apply watermark" for a source that will not load, and writes nothing', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { steps, seen, written } = fakeCopySteps({}, new TextEncoder().encode('not a pdf'));
    await runWatermark(doc, initialWatermarkConfig(), { ...steps, readImage: vi.fn(), engine });
    expect(seen.slice(-2)).toEqual(['error Failed to apply watermark', 'idle']);
    expect(written).toEqual([]);
    error.mockRestore();
  });

  it('names the character that no bundled font has, across the worker, and writes nothing', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const fonts = installedFontFiles();
    const withFonts = overChannel({ watermarkPdf: byArgs((source: Uint8Array, config, image) => watermarkPdf(source, config, image, fonts)) });
    const { steps, seen, written } = fakeCopySteps({}, await makePdf([[300, 300]]));
    await runWatermark(doc, { ...initialWatermarkConfig(), text: 'Черновик \u{1F99C}' }, { ...steps, readImage: vi.fn(), engine: withFonts });
    expect(seen.slice(-2)).toEqual(['error Failed to apply watermark: the text has the character "\u{1F99C}" (U+1F99C), which none of the program\'s fonts can draw.', 'idle']);
    expect(written).toEqual([]);
    error.mockRestore();
  });

  it('does nothing with no active document', async () => {
    const { steps, seen } = fakeCopySteps();
    await runWatermark(null, initialWatermarkConfig(), { ...steps, readImage: vi.fn(), engine });
    expect(seen).toEqual([]);
  });

  it.each([
    ['/home/ada/logo.png', 'logo.png'],
    ['C:\\pics\\mark.jpg', 'mark.jpg'],
    ['plain.jpeg', 'plain.jpeg'],
  ])('shows %s as %s', (path, name) => expect(imageFileName(path)).toBe(name));
});
