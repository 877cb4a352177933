// The outline of each shape type inside a w x h drawing area (origin top-left,
// y downwards). The area is stretched to the item's box, so the arrow's head
// and the line's direction depend on the box alone, never on how it was drawn.

export type Point = readonly [number, number];

export type ShapePart =
  | { kind: 'rect'; width: number; height: number }
  | { kind: 'ellipse'; cx: number; cy: number; rx: number; ry: number }
  /** `fill` names the colour inside: the item's fill colour, or its stroke colour for the arrow's head. */
  | { kind: 'polygon'; points: Point[]; fill: 'fill' | 'stroke' }
  | { kind: 'line'; from: Point; to: Point };

const ARROW_HEAD = 10;

export function shapeOutline(type: string, w: number, h: number): ShapePart[] {
  const polygon = (points: Point[]): ShapePart[] => [{ kind: 'polygon', points, fill: 'fill' }];
  switch (type) {
    case 'rect':
      return [{ kind: 'rect', width: w, height: h }];
    case 'circle':
      return [{ kind: 'ellipse', cx: w / 2, cy: h / 2, rx: w / 2, ry: h / 2 }];
    case 'triangle':
      return polygon([[w / 2, 0], [w, h], [0, h]]);
    case 'line':
      return [{ kind: 'line', from: [0, 0], to: [w, h] }];
    case 'arrow': {
      const mid = h / 2;
      const neck = w - ARROW_HEAD;
      return [
        { kind: 'line', from: [0, mid], to: [neck, mid] },
        { kind: 'polygon', points: [[neck, mid - ARROW_HEAD / 2], [w, mid], [neck, mid + ARROW_HEAD / 2]], fill: 'stroke' },
      ];
    }
    case 'hexagon':
      return polygon([[w / 2, 0], [w, 0.25 * h], [w, 0.75 * h], [w / 2, h], [0, 0.75 * h], [0, 0.25 * h]]);
    case 'pentagon':
      return polygon([[w / 2, 0], [w, 0.4 * h], [0.8 * w, h], [0.2 * w, h], [0, 0.4 * h]]);
    case 'octagon':
      return polygon([[0.3 * w, 0], [0.7 * w, 0], [w, 0.3 * h], [w, 0.7 * h], [0.7 * w, h], [0.3 * w, h], [0, 0.7 * h], [0, 0.3 * h]]);
    case 'star':
      return polygon([
        [w / 2, 0], [0.6 * w, 0.35 * h], [w, 0.4 * h], [0.7 * w, 0.65 * h], [0.8 * w, h],
        [w / 2, 0.8 * h], [0.2 * w, h], [0.3 * w, 0.65 * h], [0, 0.4 * h], [0.4 * w, 0.35 * h],
      ]);
    default:
      return [];
  }
}
