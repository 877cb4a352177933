// One shape drawn as vector graphics filling its box. What falls outside the
// box is cut off, so a stroke along an edge shows only its inner half.
import { shapeOutline, type ShapePart } from './shapeOutline';

export interface ShapeGraphicProps {
  type: string;
  width: number;
  height: number;
  strokeWidth: number;
  strokeColor: string;
  fillColor: string;
}

function Part({ part, fill, stroke }: { part: ShapePart; fill: string; stroke: string }) {
  switch (part.kind) {
    case 'rect':
      return <rect x={0} y={0} width={part.width} height={part.height} fill={fill} />;
    case 'ellipse':
      return <ellipse cx={part.cx} cy={part.cy} rx={part.rx} ry={part.ry} fill={fill} />;
    case 'polygon':
      return <polygon points={part.points.map((p) => p.join(',')).join(' ')} fill={part.fill === 'stroke' ? stroke : fill} />;
    case 'line':
      return <line x1={part.from[0]} y1={part.from[1]} x2={part.to[0]} y2={part.to[1]} />;
  }
}

export function ShapeGraphic({ type, width, height, strokeWidth, strokeColor, fillColor }: ShapeGraphicProps) {
  const parts = shapeOutline(type, width, height);
  return (
    <svg
      width="100%"
      height="100%"
      viewBox={`0 0 ${width} ${height}`}
      preserveAspectRatio="none"
      overflow="hidden"
      className="block overflow-hidden"
      stroke={strokeColor}
      strokeWidth={strokeWidth}
      data-shape={type}
    >
      {parts.map((part, i) => (
        <Part key={i} part={part} fill={fillColor} stroke={strokeColor} />
      ))}
    </svg>
  );
}
