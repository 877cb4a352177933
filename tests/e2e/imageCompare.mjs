// Comparing pictures the program drew with another reader's drawing.
import { spawnSync } from 'node:child_process';

/**
 * How far apart two pictures (or ImageMagick crops, "a.png[WxH+X+Y]") are: the
 * mean absolute difference of their samples as a share of the range, which
 * ImageMagick prints in brackets on standard error.
 */
export function apart(a, b) {
  const { stderr } = spawnSync('compare', ['-metric', 'MAE', a, b, 'null:'], { encoding: 'utf8' });
  return Number(/\(([\d.e-]+)\)/.exec(stderr)?.[1] ?? NaN);
}
