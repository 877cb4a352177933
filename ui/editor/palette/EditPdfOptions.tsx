// The "Edit PDF" palette. It knows nothing of the document or of what is
// selected: every control sends one document event with a small patch, and the
// page editors apply it to their own selection. Colours, page-number choices
// and the open pop-ups are held by the options column, so they outlive a
// switch to another tool; the other controls start from their defaults.
import {
  AlignCenter,
  AlignJustify,
  AlignLeft,
  AlignRight,
  ArrowRight,
  Bold,
  Circle,
  Hash,
  Hexagon,
  Image as ImageIcon,
  Italic,
  LayoutGrid,
  Minus,
  Octagon,
  Palette,
  Pentagon,
  Pipette,
  Shapes,
  Square,
  Star,
  Triangle,
  Type,
  Underline,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, useRef, useState, type ReactNode, type RefObject } from 'react';
import { openDialog, readFile } from '../../platform/host';
import { sendEvent } from '../../shared/events';
import { useHeldState } from '../../shared/heldState';
import { SMALL_CAPS_HEADING } from '../../shared/designTokens';
import type { ShapeType } from '../model/editStore';
import { holdUntilRelease } from '../model/gestures';
import {
  PAGE_NUMBER_FORMATS,
  PAGE_NUMBER_POSITIONS,
  type ShapeStylePatch,
  type TextAlign,
  type TextStylePatch,
} from '../items/editorEvents';
import { dataUrlOf, imageTypeOf, leadingWholeNumber, withOpacity } from './paletteRules';

const FONTS = [
  ['Arial', 'sans-serif'],
  ['Times New Roman', 'serif'],
  ['Helvetica', 'Helvetica, sans-serif'],
  ['Courier', 'Courier New, monospace'],
  ['Georgia', 'Georgia, serif'],
  ['Verdana', 'Verdana, sans-serif'],
] as const;

const WEIGHTS = [
  ['Thin', 100], ['Extra Light', 200], ['Light', 300], ['Regular', 400], ['Medium', 500],
  ['Semi Bold', 600], ['Bold', 700], ['Extra Bold', 800], ['Black', 900],
] as const;

const TOGGLES: Array<[string, LucideIcon, TextStylePatch]> = [
  ['Bold', Bold, { toggleBold: true }],
  ['Italic', Italic, { toggleItalic: true }],
  ['Underline', Underline, { toggleUnderline: true }],
];

const ALIGNS: Array<[string, LucideIcon, TextAlign]> = [
  ['Align Left', AlignLeft, 'left'],
  ['Align Center', AlignCenter, 'center'],
  ['Align Right', AlignRight, 'right'],
  ['Justify', AlignJustify, 'justify'],
];

// The third text swatch shows and applies the same blue.
const TEXT_SWATCHES = ['#000000', '#dc2626', '#2563eb'];
const BACKGROUND_SWATCHES = ['#ffffff', '#fef08a', 'transparent'];

const SHAPES: Array<[string, LucideIcon, ShapeType]> = [
  ['Rect', Square, 'rect'],
  ['Circle', Circle, 'circle'],
  ['Triangle', Triangle, 'triangle'],
  ['Line', Minus, 'line'],
  ['Arrow', ArrowRight, 'arrow'],
  ['Hexagon', Hexagon, 'hexagon'],
  ['Pentagon', Pentagon, 'pentagon'],
  ['Octagon', Octagon, 'octagon'],
  ['Star', Star, 'star'],
];

const BORDER_SWATCHES = ['#ef4444', '#3b82f6', '#10b981', '#f59e0b', '#000000', '#ffffff'];
const FILL_SWATCHES = ['#ef4444', '#3b82f6', '#10b981', '#f59e0b', 'transparent'];

const textStyle = (patch: TextStylePatch) => sendEvent('update-text-style', patch);
const shapeStyle = (patch: ShapeStylePatch) => sendEvent('update-shape-style', patch);

async function addImage() {
  try {
    const picked = await openDialog({ multiple: false, filters: [{ name: 'Image', extensions: ['png', 'jpeg', 'jpg', 'gif', 'webp'] }] });
    if (typeof picked !== 'string') return;
    const bytes = await readFile(picked);
    sendEvent('add-image-to-pdf', { src: dataUrlOf(bytes, imageTypeOf(picked)) });
  } catch (error) {
    console.error('Failed to load image', error);
  }
}

/** Closes a pop-up when a mouse press lands outside `inside`, while `open`. */
function useCloseOnPressOutside(inside: RefObject<HTMLElement | null>, open: boolean, close: () => void) {
  const latest = useRef(close);
  latest.current = close;
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (!inside.current?.contains(event.target as Node)) latest.current();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [inside, open]);
}

function Section({ icon: Icon, title, children }: { icon: LucideIcon; title: string; children: ReactNode }) {
  return (
    <section className="relative space-y-3 rounded-lg border border-line bg-white p-3" data-section={title}>
      <h4 className={`${SMALL_CAPS_HEADING} flex items-center gap-1.5`}>
        <Icon size={13} strokeWidth={2} />
        {title}
      </h4>
      {children}
    </section>
  );
}

const FIELD = 'h-8 min-w-0 rounded border border-line-strong bg-white px-2 text-[12px] text-slate-800 outline-none focus:border-brand';
const ICON_BUTTON = 'flex h-8 flex-1 items-center justify-center rounded border border-line bg-white text-slate-600 hover:bg-slate-50 hover:text-brand';
const TEXT_BUTTON = 'h-7 flex-1 rounded border border-line bg-white text-[12px] text-slate-700 hover:bg-slate-50 hover:text-brand';
const LABEL = 'text-[12px] font-medium text-slate-600';

function Swatch({ color, onPick, title, round = true }: { color: string; onPick: () => void; title?: string; round?: boolean }) {
  const transparent = color === 'transparent';
  return (
    <button
      type="button"
      title={title ?? color}
      data-swatch={color}
      onClick={onPick}
      className={`relative h-6 w-6 shrink-0 overflow-hidden border border-slate-300 shadow-sm hover:scale-110 ${round ? 'rounded-full' : 'rounded'}${transparent ? ' bg-white' : ''}`}
      style={transparent ? undefined : { backgroundColor: color }}
    >
      {transparent && round && <span className="text-[12px] leading-none text-slate-500">∅</span>}
      {transparent && !round && <span className="absolute left-1/2 top-[-2px] h-[130%] w-[2px] -translate-x-1/2 rotate-45 bg-red-500" />}
    </button>
  );
}

interface ColorRowProps {
  label: string;
  popupTitle: string;
  swatches: string[];
  color: string;
  setColor: (color: string) => void;
  opacity: number;
  setOpacity: (opacity: number) => void;
  open: boolean;
  setOpen: (open: boolean) => void;
  /** Sends the colour as the patch key of this row. */
  apply: (color: string) => void;
}

/**
 * Swatches, an eyedropper button and the custom pop-up of one colour. Both
 * pop-ups hang below the whole section, so neither covers the other row.
 */
function ColorRow({ label, popupTitle, swatches, color, setColor, opacity, setOpacity, open, setOpen, apply }: ColorRowProps) {
  const rowRef = useRef<HTMLDivElement>(null);
  useCloseOnPressOutside(rowRef, open, () => setOpen(false));
  const pick = (value: string) => {
    setColor(value);
    apply(value);
  };
  const custom = (value: string) => {
    setColor(value);
    apply(withOpacity(value, opacity));
  };
  return (
    <div ref={rowRef} data-color-row={label}>
      <div className="flex items-center justify-between">
        <span className={LABEL}>{label}</span>
        <div className="flex items-center gap-1.5">
          {swatches.map((swatch) => (
            <Swatch key={swatch} color={swatch} onPick={() => pick(swatch)} />
          ))}
          <button
            type="button"
            title="Custom Color"
            onClick={() => setOpen(!open)}
            className="flex h-6 w-6 items-center justify-center rounded-full border border-slate-300 bg-white text-slate-600 hover:text-brand"
          >
            <Pipette size={12} />
          </button>
        </div>
      </div>
      {open && (
        <div className="absolute inset-x-3 top-full z-20 mt-1 space-y-2 rounded-lg border border-line bg-white p-3 shadow-lg" data-popup={popupTitle}>
          <div className="text-[12px] font-semibold text-slate-700">{popupTitle}</div>
          <div className="flex items-center gap-2">
            <input
              type="color"
              value={/^#[0-9a-f]{6}$/i.test(color) ? color : '#ffffff'}
              onChange={(event) => custom(event.target.value)}
              className="h-8 w-10 cursor-pointer rounded border border-line-strong bg-white"
            />
            <input type="text" value={color} onChange={(event) => custom(event.target.value)} className={`${FIELD} w-full uppercase`} />
          </div>
          <label className="block">
            <span className="flex justify-between text-[11px] text-slate-600">
              <span>Opacity</span>
              <span>{opacity}%</span>
            </span>
            <input
              type="range"
              min={0}
              max={100}
              step={1}
              value={opacity}
              onChange={(event) => {
                const next = Number(event.target.value);
                setOpacity(next);
                apply(withOpacity(color, next));
              }}
              className="w-full accent-brand"
            />
          </label>
        </div>
      )}
    </div>
  );
}

function TextSettings({ onAddText }: { onAddText: () => void }) {
  const [font, setFont] = useState<string>(FONTS[0][1]);
  const [size, setSize] = useState('14');
  const [weight, setWeight] = useState(400);
  return (
    <Section icon={Type} title="Text Settings">
      <button
        type="button"
        onClick={onAddText}
        className="h-8 w-full rounded bg-brand text-[13px] font-medium text-white hover:bg-brand-press"
      >
        + Add Text
      </button>
      <div className="flex gap-2">
        <select
          aria-label="Font"
          value={font}
          onChange={(event) => {
            setFont(event.target.value);
            textStyle({ fontFamily: event.target.value });
          }}
          className={`${FIELD} flex-1`}
        >
          {FONTS.map(([caption, value]) => (
            <option key={value} value={value}>
              {caption}
            </option>
          ))}
        </select>
        <input
          type="number"
          aria-label="Font Size"
          value={size}
          onChange={(event) => {
            setSize(event.target.value);
            const fontSize = leadingWholeNumber(event.target.value);
            if (fontSize !== null) textStyle({ fontSize });
          }}
          className={`${FIELD} w-16 shrink-0`}
        />
      </div>
      <select
        aria-label="Font Weight"
        value={weight}
        onChange={(event) => {
          const fontWeight = Number(event.target.value);
          setWeight(fontWeight);
          textStyle({ fontWeight });
        }}
        className={`${FIELD} w-full`}
      >
        {WEIGHTS.map(([caption, value]) => (
          <option key={value} value={value}>{`${caption} (${value})`}</option>
        ))}
      </select>
      <div className="flex gap-1">
        {TOGGLES.map(([title, Icon, patch]) => (
          <button key={title} type="button" title={title} onClick={() => textStyle(patch)} className={ICON_BUTTON}>
            <Icon size={15} />
          </button>
        ))}
      </div>
      <div className="flex gap-1">
        {ALIGNS.map(([title, Icon, textAlign]) => (
          <button key={title} type="button" title={title} onClick={() => textStyle({ textAlign })} className={ICON_BUTTON}>
            <Icon size={15} />
          </button>
        ))}
      </div>
    </Section>
  );
}

type OpenPopup = 'text' | 'background' | null;

function Colors() {
  const [textColor, setTextColor] = useHeldState('edit.textColor', '#000000');
  const [textOpacity, setTextOpacity] = useHeldState('edit.textColorOpacity', 100);
  const [background, setBackground] = useHeldState('edit.backgroundColor', '#ffffff');
  const [backgroundOpacity, setBackgroundOpacity] = useHeldState('edit.backgroundColorOpacity', 100);
  // One value for both pop-ups: opening either closes the other.
  const [popup, setPopup] = useHeldState<OpenPopup>('edit.colorPopup', null);
  const openFlag = (which: Exclude<OpenPopup, null>) => (open: boolean) =>
    setPopup((current) => (open ? which : current === which ? null : current));
  return (
    <Section icon={Palette} title="Colors">
      <ColorRow
        label="Text Color"
        popupTitle="Custom Text Color"
        swatches={TEXT_SWATCHES}
        color={textColor}
        setColor={setTextColor}
        opacity={textOpacity}
        setOpacity={setTextOpacity}
        open={popup === 'text'}
        setOpen={openFlag('text')}
        apply={(color) => textStyle({ color })}
      />
      <ColorRow
        label="BG Color"
        popupTitle="Custom BG Color"
        swatches={BACKGROUND_SWATCHES}
        color={background}
        setColor={setBackground}
        opacity={backgroundOpacity}
        setOpacity={setBackgroundOpacity}
        open={popup === 'background'}
        setOpen={openFlag('background')}
        apply={(backgroundColor) => textStyle({ backgroundColor })}
      />
    </Section>
  );
}

function ObjectAlignment() {
  const rows: Array<[string, Array<[string, TextStylePatch]>]> = [
    ['Horizontal', [['Left', { objectAlignHorizontal: 'left' }], ['Center', { objectAlignHorizontal: 'center' }], ['Right', { objectAlignHorizontal: 'right' }]]],
    ['Vertical', [['Top', { objectAlignVertical: 'top' }], ['Middle', { objectAlignVertical: 'middle' }], ['Bottom', { objectAlignVertical: 'bottom' }]]],
  ];
  return (
    <Section icon={LayoutGrid} title="Object Alignment">
      {rows.map(([label, buttons]) => (
        <div key={label} className="space-y-1">
          <span className={LABEL}>{label}</span>
          <div className="flex gap-1">
            {buttons.map(([caption, patch]) => (
              <button key={caption} type="button" onClick={() => textStyle(patch)} className={TEXT_BUTTON}>
                {caption}
              </button>
            ))}
          </div>
        </div>
      ))}
    </Section>
  );
}

function ShapeSwatches({ label, colors, apply }: { label: string; colors: string[]; apply: (color: string) => void }) {
  return (
    <div className="space-y-1" data-swatches={label}>
      <span className={LABEL}>{label}</span>
      <div className="flex gap-1.5">
        {colors.map((color) => (
          <Swatch key={color} color={color} round={false} onPick={() => apply(color)} />
        ))}
      </div>
    </div>
  );
}

function InsertObjects() {
  const [opacity, setOpacity] = useState(100);
  const [thickness, setThickness] = useState(2);
  const [menuOpen, setMenuOpen] = useHeldState('edit.shapeMenu', false);
  const menuRef = useRef<HTMLDivElement>(null);
  useCloseOnPressOutside(menuRef, menuOpen, () => setMenuOpen(false));
  return (
    <Section icon={Shapes} title="Insert Objects">
      <button type="button" onClick={addImage} className={`${TEXT_BUTTON} flex h-8 w-full items-center justify-center gap-2`}>
        <ImageIcon size={15} />
        Add Image
      </button>
      <label className="block">
        <span className="flex justify-between text-[12px] text-slate-600">
          <span>Opacity</span>
          <span>{opacity}%</span>
        </span>
        <input
          type="range"
          aria-label="Image Opacity"
          // One drag of the slider is one undo step.
          onPointerDown={holdUntilRelease}
          min={0}
          max={100}
          step={1}
          value={opacity}
          onChange={(event) => {
            const value = Number(event.target.value);
            setOpacity(value);
            sendEvent('update-image-style', { opacity: value / 100 });
          }}
          className="w-full accent-brand"
        />
      </label>
      <div ref={menuRef} className="relative">
        <button type="button" onClick={() => setMenuOpen(!menuOpen)} className={`${TEXT_BUTTON} flex h-8 w-full items-center justify-center gap-2`}>
          <Shapes size={15} />
          Insert Shape
        </button>
        {menuOpen && (
          <div className="absolute left-0 right-0 z-20 mt-1 grid grid-cols-3 gap-1 rounded-lg border border-line bg-white p-2 shadow-lg" data-shape-menu>
            {SHAPES.map(([caption, Icon, type]) => (
              <button
                key={type}
                type="button"
                onClick={() => {
                  sendEvent('set-drawing-shape', { type });
                  setMenuOpen(false);
                }}
                className="flex flex-col items-center gap-1 rounded p-1.5 text-[11px] text-slate-700 hover:bg-slate-50 hover:text-brand"
              >
                <Icon size={16} />
                {caption}
              </button>
            ))}
          </div>
        )}
      </div>
      <ShapeSwatches label="Border Color" colors={BORDER_SWATCHES} apply={(strokeColor) => shapeStyle({ strokeColor })} />
      <ShapeSwatches label="Fill Color" colors={FILL_SWATCHES} apply={(fillColor) => shapeStyle({ fillColor })} />
      <label className="block">
        <span className="flex justify-between text-[12px] text-slate-600">
          <span>Thickness</span>
          <span>{thickness}px</span>
        </span>
        <input
          type="range"
          aria-label="Thickness"
          onPointerDown={holdUntilRelease}
          min={1}
          max={20}
          step={1}
          value={thickness}
          onChange={(event) => {
            const strokeWidth = Math.round(Number(event.target.value));
            setThickness(strokeWidth);
            shapeStyle({ strokeWidth });
          }}
          className="w-full accent-brand"
        />
      </label>
    </Section>
  );
}

function PageNumbers() {
  const [position, setPosition] = useHeldState<string>('edit.pageNumberPosition', 'Bottom Center');
  const [format, setFormat] = useHeldState<string>('edit.pageNumberFormat', '1, 2, 3...');
  const choice = (label: string, value: string, set: (v: string) => void, options: readonly string[]) => (
    <label className="block space-y-1">
      <span className={LABEL}>{label}</span>
      <select aria-label={label} value={value} onChange={(event) => set(event.target.value)} className={`${FIELD} w-full`}>
        {options.map((option) => (
          <option key={option}>{option}</option>
        ))}
      </select>
    </label>
  );
  return (
    <Section icon={Hash} title="Page Numbers">
      {choice('Position', position, setPosition, PAGE_NUMBER_POSITIONS)}
      {choice('Format', format, setFormat, PAGE_NUMBER_FORMATS)}
      <button
        type="button"
        onClick={() => sendEvent('add-page-numbers', { position, format })}
        className="h-8 w-full rounded bg-brand text-[13px] font-medium text-white hover:bg-brand-press"
      >
        Apply Page Numbers
      </button>
    </Section>
  );
}

export function EditPdfOptions({ onAddText, isDisabled = false }: { onAddText: () => void; isDisabled?: boolean }) {
  // Greyed columns already ignore the pointer; `inert` keeps the keyboard out too.
  return (
    <div data-testid="edit-pdf-options" className="space-y-3 px-4 pb-4 pt-1" inert={isDisabled}>
      <TextSettings onAddText={onAddText} />
      <Colors />
      <ObjectAlignment />
      <InsertObjects />
      <PageNumbers />
    </div>
  );
}
