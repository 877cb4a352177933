// How one placed item looks on the page: its turned box, its content, and the
// handles of a selected item. Pointer presses go back to the page's gestures.
import { RotateCw } from 'lucide-react';
import { useEffect, useRef, type CSSProperties, type PointerEvent, type ReactNode } from 'react';
import type { UserImage, UserShape, UserText } from '../model/editStore';
import type { DragType, ItemKind } from './geometry';
import { ShapeGraphic } from './ShapeGraphic';

export interface ItemHandlers {
  /** A primary press on the item's body. */
  onBodyPress: (event: PointerEvent) => void;
  onHandlePress: (type: DragType, event: PointerEvent) => void;
  onDoubleClick: () => void;
}

const RESIZE_HANDLES: Array<[DragType, string]> = [
  ['resize-nw', '-left-[4px] -top-[4px] cursor-nwse-resize'],
  ['resize-ne', '-right-[4px] -top-[4px] cursor-nesw-resize'],
  ['resize-sw', '-bottom-[4px] -left-[4px] cursor-nesw-resize'],
  ['resize-se', '-bottom-[4px] -right-[4px] cursor-nwse-resize'],
];

const primary = (handler: (event: PointerEvent) => void) => (event: PointerEvent) => {
  if (event.button !== 0) return;
  event.stopPropagation();
  handler(event);
};

function Handles({ kind, onHandlePress }: { kind: ItemKind; onHandlePress: ItemHandlers['onHandlePress'] }) {
  const isText = kind === 'text';
  return (
    <>
      {RESIZE_HANDLES.map(([type, place]) => (
        <span
          key={type}
          data-handle={type}
          onPointerDown={primary((event) => onHandlePress(type, event))}
          className={`absolute z-10 h-2.5 w-2.5 rounded-[2px] border border-brand bg-white shadow-sm transition-transform hover:scale-125 ${place}`}
        />
      ))}
      {/* The stem runs to the top edge on a text, across it on an image or a shape. */}
      <span
        className={`pointer-events-none absolute left-1/2 z-10 h-2 w-0.5 -translate-x-1/2 bg-brand ${isText ? '-top-[9px]' : '-top-[5px]'}`}
      />
      <span
        data-handle="rotate"
        title={isText ? 'Drag to rotate text' : undefined}
        onPointerDown={primary((event) => onHandlePress('rotate', event))}
        className={`absolute left-1/2 z-10 flex h-5 w-5 -translate-x-1/2 cursor-grab items-center justify-center rounded-full border border-brand bg-white shadow-sm transition-transform hover:scale-110 ${
          isText ? '-top-[29px]' : '-top-[25px]'
        }`}
      >
        <RotateCw className="h-2.5 w-2.5 text-brand" />
      </span>
    </>
  );
}

interface BoxProps {
  kind: ItemKind;
  /** Page-box pixels per page unit: the viewer's zoom. */
  scale: number;
  item: { id: number; x: number; y: number; width: number; height: number; rotation?: number };
  className: string;
  /** Border and tint, drawn over the content so that the content keeps the whole box. */
  frame: string;
  selected: boolean;
  showHandles: boolean;
  handlers: ItemHandlers;
  children: ReactNode;
}

function ItemBox({ kind, scale, item, className, frame, selected, showHandles, handlers, children }: BoxProps) {
  const style: CSSProperties = {
    left: item.x * scale,
    top: item.y * scale,
    width: item.width * scale,
    height: item.height * scale,
    transform: item.rotation ? `rotate(${item.rotation}deg)` : undefined,
  };
  return (
    <div
      className={`user-${kind}-item group pointer-events-auto absolute ${className}`}
      style={style}
      data-item-id={item.id}
      data-selected={selected}
      onPointerDown={primary(handlers.onBodyPress)}
      onDoubleClick={(event) => {
        event.stopPropagation();
        handlers.onDoubleClick();
      }}
    >
      {children}
      <span className={`pointer-events-none absolute inset-0 border ${frame}`} />
      {showHandles && <Handles kind={kind} onHandlePress={handlers.onHandlePress} />}
    </div>
  );
}

const SELECTED_FRAME = 'border-brand';

export function TextItem(props: {
  text: UserText;
  scale: number;
  selected: boolean;
  handlers: ItemHandlers;
  onType: (text: string) => void;
  onFinish: () => void;
}) {
  const { text, scale, selected, handlers } = props;
  const font: CSSProperties = {
    fontSize: (text.fontSize || 14) * scale,
    fontFamily: text.fontFamily ?? 'sans-serif',
    fontWeight: text.fontWeight ?? 400,
    fontStyle: text.fontStyle ?? 'normal',
    textDecoration: text.textDecoration ?? 'none',
    textAlign: text.textAlign ?? 'left',
    color: text.color ?? '#000000',
    lineHeight: 1.2,
  };
  const [look, frame] = text.isEditing
    ? ['z-[4] rounded outline outline-2 outline-brand cursor-text', 'border-transparent']
    : selected
      ? ['z-[3] cursor-move', `${SELECTED_FRAME} bg-brand/10`]
      : text.isCoveringOriginal
        ? ['z-[2]', 'border-transparent']
        : ['z-[2]', 'border-transparent group-hover:border-brand/50'];
  return (
    <ItemBox
      kind="text"
      scale={scale}
      item={text}
      className={look}
      frame={frame}
      selected={selected}
      showHandles={selected && !text.isEditing}
      handlers={handlers}
    >
      {text.isEditing ? (
        <TextField text={text} font={font} onType={props.onType} onFinish={props.onFinish} />
      ) : (
        <div
          className="h-full w-full select-none overflow-hidden whitespace-pre-wrap break-words"
          style={{ ...font, backgroundColor: text.backgroundColor ?? 'transparent' }}
        >
          {text.text}
        </div>
      )}
    </ItemBox>
  );
}

/** The edit field of a text: keys, presses and clicks stay inside it. */
function TextField({ text, font, onType, onFinish }: { text: UserText; font: CSSProperties; onType: (t: string) => void; onFinish: () => void }) {
  const ref = useRef<HTMLTextAreaElement>(null);
  // Also when undo or redo brings back a text that was being edited. The whole
  // field is brought into view: the focus alone shows as little of it as it can.
  useEffect(() => {
    const field = ref.current;
    if (!field) return;
    field.focus({ preventScroll: true });
    field.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }, []);
  const stop = (event: { stopPropagation: () => void }) => event.stopPropagation();
  return (
    <textarea
      ref={ref}
      value={text.text}
      onChange={(event) => onType(event.target.value)}
      onBlur={onFinish}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === 'Enter' && !event.shiftKey) {
          event.preventDefault();
          event.currentTarget.blur();
        }
      }}
      onPointerDown={stop}
      onClick={stop}
      onDoubleClick={stop}
      className="block h-full w-full resize-none overflow-hidden border-0 p-0 outline-none"
      style={{ ...font, backgroundColor: text.backgroundColor ?? '#ffffff' }}
    />
  );
}

/** Images and shapes look alike around their content. */
function PlacedItem({ kind, scale, item, selected, handlers, children }: Omit<BoxProps, 'className' | 'frame' | 'showHandles'>) {
  return (
    <ItemBox
      kind={kind}
      scale={scale}
      item={item}
      className={`z-[3] ${selected ? 'cursor-move' : ''}`}
      frame={selected ? `${SELECTED_FRAME} bg-brand/5` : 'border-transparent'}
      selected={selected}
      showHandles={selected}
      handlers={handlers}
    >
      {children}
    </ItemBox>
  );
}

type PlacedProps = { scale: number; selected: boolean; handlers: ItemHandlers };

export function ImageItem({ image, scale, selected, handlers }: { image: UserImage } & PlacedProps) {
  return (
    <PlacedItem kind="image" scale={scale} item={image} selected={selected} handlers={handlers}>
      <img src={image.src} alt="User added" draggable={false} className="block h-full w-full select-none" style={{ opacity: image.opacity }} />
    </PlacedItem>
  );
}

export function ShapeItem({ shape, scale, selected, handlers }: { shape: UserShape } & PlacedProps) {
  return (
    <PlacedItem kind="shape" scale={scale} item={shape} selected={selected} handlers={handlers}>
      <ShapeGraphic {...shape} />
    </PlacedItem>
  );
}
