// For tests in Node: image files judged by independent readers, not by the code
// that wrote them: ImageMagick for raster images, librsvg and xmllint for SVG
// (ImageMagick may hand SVG to a delegate and report the delegate's PNG).
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/**
 * An image's format, width, height and one pixel's colour as "r,g,b,a" in 0
 * to 255 (a 255 is opaque).
 */
export function describeImage(path: string, point: [number, number] = [1, 1]) {
  if (path.toLowerCase().endsWith('.svg')) return describeSvg(path, point);
  return describeRaster(path, point);
}

function describeRaster(path: string, [x, y]: [number, number]) {
  const channel = (c: string) => `%[fx:int(255*p{${x},${y}}.${c}+0.5)]`;
  const [format, width, height, colour] = execFileSync(
    'convert',
    [path, '-format', `%m|%w|%h|${['r', 'g', 'b', 'a'].map(channel).join(',')}`, 'info:'],
    { encoding: 'utf8' },
  ).split('|');
  return { format, width: Number(width), height: Number(height), colour };
}

// The root must be an SVG element; librsvg draws it, and the drawing gives size and colour.
function describeSvg(path: string, point: [number, number]) {
  const root = execFileSync('xmllint', ['--xpath', 'local-name(/*)', path], { encoding: 'utf8' }).trim();
  const drawn = join(mkdtempSync(join(tmpdir(), 'svg-drawn-')), 'page.png');
  execFileSync('rsvg-convert', ['--format', 'png', '--output', drawn, path]);
  const { width, height, colour } = describeRaster(drawn, point);
  return { format: root === 'svg' ? 'SVG' : `not SVG (${root})`, width, height, colour };
}
