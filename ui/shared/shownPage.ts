// The page as viewers show it: its crop box (within the media box), turned by
// its /Rotate entry. Stamps are placed in this frame and drawn in the page's
// own unrotated space.
import type { PDFPage } from 'pdf-lib';

export interface ShownPage {
  /** Size of the page as seen, in points. */
  width: number;
  height: number;
  /** The page's own turn, clockwise as seen: 0, 90, 180 or 270. */
  turn: number;
  /** A point of the shown page (from its bottom left, y upward) in the page's own space. */
  toPage(u: number, v: number): { x: number; y: number };
}

type Box = { left: number; bottom: number; right: number; top: number };

const boxOf = ({ x, y, width, height }: { x: number; y: number; width: number; height: number }): Box => ({
  left: Math.min(x, x + width),
  bottom: Math.min(y, y + height),
  right: Math.max(x, x + width),
  top: Math.max(y, y + height),
});

/** Viewers show the part of the crop box that lies in the media box; a crop box outside it is ignored. */
function visibleBox(page: PDFPage): Box {
  const media = boxOf(page.getMediaBox());
  const crop = boxOf(page.getCropBox());
  const shown = {
    left: Math.max(media.left, crop.left),
    bottom: Math.max(media.bottom, crop.bottom),
    right: Math.min(media.right, crop.right),
    top: Math.min(media.top, crop.top),
  };
  return shown.right > shown.left && shown.top > shown.bottom ? shown : media;
}

export function shownPage(page: PDFPage): ShownPage {
  const { left, bottom, right, top } = visibleBox(page);
  const [w, h] = [right - left, top - bottom];
  const turn = (((Math.round(page.getRotation().angle / 90) * 90) % 360) + 360) % 360;
  // Shown (u, v) back into the box: undo the clockwise turn viewers apply.
  const fromShown: Record<number, (u: number, v: number) => [number, number]> = {
    0: (u, v) => [u, v],
    90: (u, v) => [w - v, u],
    180: (u, v) => [w - u, h - v],
    270: (u, v) => [v, h - u],
  };
  return {
    width: turn % 180 ? h : w,
    height: turn % 180 ? w : h,
    turn,
    toPage(u, v) {
      const [a, b] = fromShown[turn](u, v);
      return { x: left + a, y: bottom + b };
    },
  };
}
