// For tests in Node: image files judged by ImageMagick, not by the code that wrote them.
import { execFileSync } from 'node:child_process';

/**
 * ImageMagick's account of an image: format, width, height and one pixel's
 * colour as "r,g,b,a" in 0 to 255 (a 255 is opaque).
 */
export function describeImage(path: string, [x, y]: [number, number] = [1, 1]) {
  const channel = (c: string) => `%[fx:int(255*p{${x},${y}}.${c}+0.5)]`;
  const [format, width, height, colour] = execFileSync(
    'convert',
    [path, '-format', `%m|%w|%h|${['r', 'g', 'b', 'a'].map(channel).join(',')}`, 'info:'],
    { encoding: 'utf8' },
  ).split('|');
  return { format, width: Number(width), height: Number(height), colour };
}
