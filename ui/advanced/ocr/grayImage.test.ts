import { createCanvas, GlobalFonts } from '@napi-rs/canvas';
import { createRequire } from 'node:module';
import { dirname } from 'node:path';
import { createWorker, OEM } from 'tesseract.js';
import { describe, expect, it } from 'vitest';
import { grayPortableMap } from './grayImage';

describe('grayPortableMap', () => {
  it.each([
    ['white', [255, 255, 255, 255], 255],
    ['black', [0, 0, 0, 255], 0],
    ['red', [255, 0, 0, 255], 76],
    ['green', [0, 255, 0, 255], 150],
    ['transparent, on white', [0, 0, 0, 0], 255],
    ['half transparent black', [0, 0, 0, 128], 127],
  ])('turns %s into its grey', (_, pixel, grey) => {
    const map = grayPortableMap(new Uint8ClampedArray(pixel), 1, 1);
    expect(new TextDecoder().decode(map.subarray(0, 11))).toBe('P5\n1 1\n255\n');
    expect([...map.subarray(11)]).toEqual([grey]);
  });

  it('keeps rows in order and refuses a pixel count that does not fit', () => {
    const rgba = new Uint8ClampedArray([0, 0, 0, 255, 255, 255, 255, 255, 10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255, 40, 40, 40, 255]);
    expect([...grayPortableMap(rgba, 3, 2).subarray(11)]).toEqual([0, 255, 10, 20, 30, 40]);
    expect(() => grayPortableMap(rgba, 2, 2)).toThrow('The picture does not have width x height pixels');
  });

  it('is read by the recognition engine: a drawn picture comes back as its words', async () => {
    GlobalFonts.registerFromPath('/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf', 'Layer Test Sans');
    const canvas = createCanvas(1400, 240);
    const context = canvas.getContext('2d');
    // Blue ink on a partly transparent picture: both must come out as dark on light.
    context.fillStyle = 'rgba(255, 255, 255, 0.5)';
    context.fillRect(0, 0, 700, 240);
    context.fillStyle = '#1a237e';
    context.font = '96px "Layer Test Sans"';
    context.fillText('Grey maps read well', 40, 150);
    const image = grayPortableMap(context.getImageData(0, 0, canvas.width, canvas.height).data, canvas.width, canvas.height);

    const data = dirname(createRequire(import.meta.url).resolve('@tesseract.js-data/eng/4.0.0_best_int/eng.traineddata.gz'));
    const worker = await createWorker('eng', OEM.LSTM_ONLY, { langPath: data, gzip: true, cacheMethod: 'none' });
    try {
      const { data: result } = await worker.recognize(Buffer.from(image));
      expect(result.text.trim()).toBe('Grey maps read well');
    } finally {
      await worker.terminate();
    }
  });
});
