import { spawnSync } from 'node:child_process';
import { deflateSync } from 'node:zlib';
import { degrees, PDFDocument, PDFName, StandardFonts, type PDFDict } from 'pdf-lib';
import { describe, expect, it } from 'vitest';
import { jpegFrame, scanPicture } from './scanPicture';

const WIDTH = 60;
const HEIGHT = 40;

/** A grey picture with a different value in every pixel's neighbourhood. */
const pixels = Uint8Array.from({ length: WIDTH * HEIGHT }, (_, i) => ((i % WIDTH) * 4 + Math.floor(i / WIDTH) * 3) & 0xff);

/** The rows with PNG filters (each kind in turn, as an encoder choosing per row would), deflated. */
function predictedRows(): Uint8Array {
  const out: number[] = [];
  for (let row = 0; row < HEIGHT; row++) {
    const filter = row % 5;
    out.push(filter);
    for (let x = 0; x < WIDTH; x++) {
      const value = pixels[row * WIDTH + x];
      const left = x > 0 ? pixels[row * WIDTH + x - 1] : 0;
      const up = row > 0 ? pixels[(row - 1) * WIDTH + x] : 0;
      const upLeft = row > 0 && x > 0 ? pixels[(row - 1) * WIDTH + x - 1] : 0;
      const p = left + up - upLeft;
      const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
      const paeth = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      const predicted = [0, left, up, (left + up) >> 1, paeth][filter];
      out.push((value - predicted) & 0xff);
    }
  }
  return deflateSync(Uint8Array.from(out));
}

interface Page {
  content?: string;
  picture?: Record<string, unknown>;
  data?: Uint8Array;
  rotate?: number;
  text?: boolean;
}

/** A saved and read-back document of one 300 x 200 pt page drawing a scan as img2pdf writes it, with `change`s. */
async function scanDocument({ content, picture = {}, data = predictedRows(), rotate, text }: Page = {}): Promise<PDFDocument> {
  const doc = await PDFDocument.create();
  const page = doc.addPage([300, 200]);
  const image = doc.context.stream(data, {
    Type: 'XObject',
    Subtype: 'Image',
    Width: WIDTH,
    Height: HEIGHT,
    ColorSpace: 'DeviceGray',
    BitsPerComponent: 8,
    Filter: 'FlateDecode',
    DecodeParms: { Predictor: 15, Colors: 1, BitsPerComponent: 8, Columns: WIDTH },
    ...picture,
  });
  const resources = doc.context.obj({ XObject: { Im0: doc.context.register(image) } });
  page.node.set(PDFName.of('Resources'), resources);
  page.node.set(PDFName.of('Contents'), doc.context.register(doc.context.stream(content ?? 'q\n300.0000 0 0 200.0000 0.0000 0.0000 cm\n/Im0 Do\nQ')));
  if (rotate) page.setRotation(degrees(rotate));
  if (text) page.drawText('Stamp', { x: 10, y: 10, size: 12, font: await doc.embedFont(StandardFonts.Helvetica) });
  return PDFDocument.load(await doc.save());
}

/** What ImageMagick reads from an image file: its pixels in grey and its resolution. */
function readBack(file: Uint8Array): { grey: Uint8Array; resolution: string } {
  const grey = spawnSync('convert', ['-', '-depth', '8', 'gray:-'], { input: file });
  if (grey.status !== 0) throw new Error(String(grey.stderr));
  const resolution = spawnSync('identify', ['-units', 'PixelsPerInch', '-format', '%x %y', '-'], { input: file, encoding: 'utf8' });
  return { grey: new Uint8Array(grey.stdout), resolution: resolution.stdout.trim() };
}

describe('scanPicture', () => {
  it('wraps a scan with PNG predictors as a PNG file of the same pixels and resolution, with its transform', async () => {
    const scan = scanPicture(await scanDocument(), 0)!;
    expect(scan).not.toBeNull();
    const { grey, resolution } = readBack(scan.image);
    expect(grey).toEqual(pixels);
    // 60 pixels over 300 pt: 14.4 dpi.
    expect(scan.dpi).toBeCloseTo(14.4, 6);
    for (const value of resolution.split(' ').map(Number)) expect(value).toBeCloseTo(14.4, 2);
    expect(scan.transform).toEqual([0.2, 0, 0, -0.2, -0, 40]);
  });

  it('places a picture drawn off the origin and smaller than the page', async () => {
    const scan = scanPicture(await scanDocument({ content: '120 0 0 80 30 50 cm /Im0 Do' }), 0)!;
    const [a, b, c, d, e, f] = scan.transform;
    const toPixels = (x: number, y: number) => [a * x + c * y + e, b * x + d * y + f];
    expect(toPixels(30, 130)).toEqual([0, 0]);
    expect(toPixels(150, 50)).toEqual([WIDTH, HEIGHT]);
    expect(scan.dpi).toBeCloseTo(36, 6);
  });

  it('hands a JPEG over as its own bytes', async () => {
    const made = spawnSync('convert', ['-size', `${WIDTH}x${HEIGHT}`, 'gradient:white-black', '-colorspace', 'Gray', 'jpeg:-']);
    const jpeg = new Uint8Array(made.stdout);
    expect(jpegFrame(jpeg)).toEqual({ width: WIDTH, height: HEIGHT, components: 1 });
    const scan = scanPicture(await scanDocument({ data: jpeg, picture: { Filter: 'DCTDecode', DecodeParms: undefined } }), 0)!;
    expect(scan.image).toEqual(jpeg);
    // A JPEG whose frame is not the picture's size is drawn.
    expect(scanPicture(await scanDocument({ data: jpeg, picture: { Filter: 'DCTDecode', DecodeParms: undefined, Width: WIDTH + 1 } }), 0)).toBeNull();
  });

  it('leaves every other page to be drawn', async () => {
    const drawn = [
      await scanDocument({ text: true }),
      await scanDocument({ rotate: 90 }),
      await scanDocument({ content: '0 200 -300 0 300 0 cm /Im0 Do' }),
      await scanDocument({ content: 'q 300 0 0 200 0 0 cm /Im0 Do Q 0 0 m 10 10 l S' }),
      await scanDocument({ picture: { Decode: [1, 0] } }),
      await scanDocument({ picture: { ImageMask: true, ColorSpace: undefined, BitsPerComponent: 1 } }),
      await scanDocument({ picture: { ColorSpace: 'DeviceCMYK' } }),
      await scanDocument({ picture: { DecodeParms: undefined } }),
      await scanDocument({ picture: { DecodeParms: { Predictor: 2, Colors: 1, BitsPerComponent: 8, Columns: WIDTH } } }),
      await scanDocument({ picture: { DecodeParms: { Predictor: 15, Colors: 1, BitsPerComponent: 8, Columns: WIDTH - 1 } } }),
      await scanDocument({ picture: { Filter: ['ASCIIHexDecode', 'FlateDecode'] } }),
    ];
    for (const [i, doc] of drawn.entries()) expect(scanPicture(doc, 0), `document ${i}`).toBeNull();
    // A page the writing library does not have (the renderer counted otherwise).
    expect(scanPicture(await scanDocument(), 1)).toBeNull();
    const stream = (await scanDocument()).getPage(0).node.Resources()!.lookup(PDFName.of('XObject')) as PDFDict;
    expect(stream.keys().map(String)).toEqual(['/Im0']);
  });
});
