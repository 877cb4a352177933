// Between the pointer on screen and frame units: boxes are stored in the
// frame's units, in which the page is fitted and centred (pictureFit), but the
// page picture on screen sits where the thumbnail really draws it (inside its
// card's borders, its bitmap fitted in the canvas). Both ways go through that
// drawn picture, so a box lands on the page where it shows.
import { pictureFit } from './redactEngine';
import type { FramePoint } from './redactTool';

/** A rectangle in layout pixels, from the top-left corner of the page frame's inside. */
export interface LayoutRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface ShownSize {
  width: number;
  height: number;
}

/**
 * Where the page is drawn in its canvas element: the bitmap (the page at
 * `layoutWidth` times the pixel ratio, cut to whole pixels) fitted into the
 * element and centred, the page filling it from its top-left corner.
 */
export function drawnPicture(element: LayoutRect, shown: ShownSize, layoutWidth: number, pixelRatio: number): LayoutRect {
  const perPoint = (layoutWidth / shown.width) * pixelRatio;
  const [bitmapWidth, bitmapHeight] = [Math.floor(shown.width * perPoint), Math.floor(shown.height * perPoint)];
  const fit = Math.min(element.width / bitmapWidth, element.height / bitmapHeight);
  return {
    left: element.left + (element.width - bitmapWidth * fit) / 2,
    top: element.top + (element.height - bitmapHeight * fit) / 2,
    width: shown.width * perPoint * fit,
    height: shown.height * perPoint * fit,
  };
}

const clamp = (value: number, max: number) => Math.min(Math.max(value, 0), max);

/** Layout pixels and frame units of one page, both through its drawn picture. */
export function placement(picture: LayoutRect, shown: ShownSize) {
  const fit = pictureFit(shown.width, shown.height);
  const perPoint = picture.width / shown.width;
  return {
    /** A layout point as frame units, held on the page: a box never reaches off it. */
    toFrame(x: number, y: number): FramePoint {
      const u = clamp((x - picture.left) / perPoint, shown.width);
      const v = clamp((y - picture.top) / perPoint, shown.height);
      return { x: fit.left + u * fit.scale, y: fit.top + v * fit.scale };
    },
    /** A rectangle of frame units in layout pixels. */
    toLayout(area: { x: number; y: number; width: number; height: number }): LayoutRect {
      const scale = perPoint / fit.scale;
      return { left: picture.left + (area.x - fit.left) * scale, top: picture.top + (area.y - fit.top) * scale, width: area.width * scale, height: area.height * scale };
    },
  };
}
