import { describe, expect, it } from 'vitest';
import { drawnPicture, placement, type ShownSize } from './boxPlacement';
import { FRAME_WIDTH, pictureFit } from './redactEngine';

// The thumbnail's canvas inside the frame's and the card's 1-pixel borders: 596 by 843.6 from (1, 1) of the frame's inside.
const element = (zoom: number) => ({ left: 1, top: 1, width: (FRAME_WIDTH - 4) * zoom, height: ((FRAME_WIDTH - 2) * 1.414 - 2) * zoom });

const SHAPES: Array<[string, ShownSize]> = [
  ['A4 portrait', { width: 595.28, height: 841.89 }],
  ['letter', { width: 612, height: 792 }],
  ['A4 landscape', { width: 841.89, height: 595.28 }],
  ['a tall strip', { width: 200, height: 800 }],
  ['a cropped page', { width: 350, height: 400 }],
];

describe('the drawn page picture', () => {
  it.each(SHAPES.flatMap(([name, shown]) => [1, 1.25, 3].flatMap((zoom) => [1, 2].map((ratio) => [name, shown, zoom, ratio] as const))))(
    '%s at zoom %d, pixel ratio %d: fitted in the canvas, the page proportion kept',
    (_, shown, zoom, ratio) => {
      const box = element(zoom);
      const picture = drawnPicture(box, shown, FRAME_WIDTH * zoom, ratio);
      expect(picture.width / picture.height).toBeCloseTo(shown.width / shown.height, 2);
      expect(picture.left).toBeGreaterThanOrEqual(box.left - 1e-9);
      expect(picture.top).toBeGreaterThanOrEqual(box.top - 1e-9);
      expect(Math.min(box.left + box.width - picture.left - picture.width, box.top + box.height - picture.top - picture.height)).toBeLessThan(1);
    },
  );
});

describe('boxes through the drawn picture', () => {
  it.each(SHAPES)('on %s a pointer point lands on the page point under it, and the stored box is drawn back there', (_, shown) => {
    const picture = drawnPicture(element(1), shown, FRAME_WIDTH, 1);
    const place = placement(picture, shown);
    const perPoint = picture.width / shown.width;
    const fit = pictureFit(shown.width, shown.height);
    // The page's far corner and a point within it: frame units are the fitted page of the frame model.
    for (const [u, v] of [[0, 0], [shown.width, shown.height], [shown.width * 0.3, shown.height * 0.7]]) {
      const frame = place.toFrame(picture.left + u * perPoint, picture.top + v * perPoint);
      expect([(frame.x - fit.left) / fit.scale, (frame.y - fit.top) / fit.scale]).toEqual([expect.closeTo(u, 9), expect.closeTo(v, 9)]);
    }
    const area = { x: fit.left + 0.2 * shown.width * fit.scale, y: fit.top + 0.3 * shown.height * fit.scale, width: 150, height: 50 };
    const drawn = place.toLayout(area);
    const back = [place.toFrame(drawn.left, drawn.top), place.toFrame(drawn.left + drawn.width, drawn.top + drawn.height)];
    expect([back[0].x, back[0].y, back[1].x - back[0].x, back[1].y - back[0].y]).toEqual([area.x, area.y, area.width, area.height].map((n) => expect.closeTo(n, 6)));
  });

  it.each([
    ['above the page', [0.5, -0.2], [0.5, 0]],
    ['left of it and below it', [-0.1, 1.5], [0, 1]],
    ['right of it', [1.2, 0.5], [1, 0.5]],
  ] as Array<[string, number[], number[]]>)('on a landscape page a pointer %s is held on the page edge', (_, [fx, fy], [u, v]) => {
    const shown = { width: 841.89, height: 595.28 };
    const picture = drawnPicture(element(1), shown, FRAME_WIDTH, 1);
    const fit = pictureFit(shown.width, shown.height);
    const frame = placement(picture, shown).toFrame(picture.left + fx * picture.width, picture.top + fy * picture.height);
    expect([(frame.x - fit.left) / fit.scale, (frame.y - fit.top) / fit.scale]).toEqual([expect.closeTo(u * shown.width, 6), expect.closeTo(v * shown.height, 6)]);
  });
});
