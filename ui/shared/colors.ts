// Colours the tools take as "#rrggbb" texts, for drawing with the writing library.
import { rgb, type RGB } from 'pdf-lib';

/** "#rrggbb" or "rrggbb" in either case; anything else is black. */
export function hexColor(text: string): RGB {
  const match = /^#?([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (!match) return rgb(0, 0, 0);
  const [r, g, b] = match.slice(1).map((pair) => parseInt(pair, 16) / 255);
  return rgb(r, g, b);
}
