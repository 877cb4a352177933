// Controls that the options panels share: the panel's column, a titled section,
// a choice card (with a round marker, or a native radio button), the full-width
// start button that greys and spins while busy, a labelled field and the look
// of a drop-down list. The dialogs' footer and buttons are in Overlay.tsx.
import { Check, Loader2, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { SMALL_CAPS_HEADING } from './designTokens';

/** The colours of a choice among buttons side by side: tinted red while chosen. */
export const choiceTint = (chosen: boolean) =>
  chosen ? 'border-brand bg-brand/10 text-brand' : 'border-line-strong bg-white text-slate-600 hover:bg-surface';

/** An options panel's column of sections. */
export function PanelBody({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <div data-testid={testId} className="space-y-5 px-4 pb-4 pt-1">
      {children}
    </div>
  );
}

/** The white box an options panel draws a choice or a check in. */
export const CARD_BOX = 'rounded border border-line bg-white p-3';

/** A white box that is the label of its radio button or check box, first in it. */
export const LABEL_BOX = `flex cursor-pointer items-start gap-2 ${CARD_BOX} text-[13px] text-slate-700`;

/**
 * How a choice card is drawn. "marked" is a button with the kit's own round
 * marker; the others hold a native radio button, clicked through their label:
 * "line" is the radio and its title alone (in a box that holds more), "plain"
 * a white box, "hover" a white box lighter under the pointer, "tinted" the
 * tinted colours of the choice buttons.
 */
const CARD_LOOKS = {
  marked: {
    card: (chosen: boolean) =>
      `flex w-full items-start gap-2.5 rounded-md border p-3 text-left transition-colors ${
        chosen ? 'border-brand bg-brand/5' : 'border-line bg-white hover:border-line-strong hover:bg-surface'
      }`,
    marker: '',
    title: 'block text-[13px] font-semibold text-slate-800',
    text: 'mt-0.5 block text-[11px] leading-snug text-slate-500',
  },
  line: {
    card: () => 'flex cursor-pointer items-center gap-2 text-[13px] text-slate-700',
    marker: 'h-3.5 w-3.5 accent-brand',
    title: '',
    text: '',
  },
  plain: {
    card: () => LABEL_BOX,
    marker: 'mt-0.5 h-3.5 w-3.5 accent-brand',
    title: 'block font-medium',
    text: 'block text-[11px] text-slate-500',
  },
  hover: {
    card: () => 'flex cursor-pointer items-start gap-2.5 rounded border border-line bg-white px-3 py-2 hover:bg-surface',
    marker: 'mt-0.5 h-3.5 w-3.5 accent-brand',
    title: 'block text-[13px] font-medium text-slate-800',
    text: 'block text-[11px] text-slate-500',
  },
  tinted: {
    card: (chosen: boolean) => `flex cursor-pointer items-start gap-2.5 rounded-md border p-3 ${choiceTint(chosen)}`,
    marker: 'mt-0.5 accent-brand',
    title: 'block text-[13px] font-semibold text-slate-800',
    text: 'mt-0.5 block text-[11px] text-slate-500',
  },
} as const;

export type RadioLook = Exclude<keyof typeof CARD_LOOKS, 'marked'>;

export interface ChoiceCardProps {
  title: string;
  /** The line under the title; without it the title stands alone. */
  text?: string;
  chosen: boolean;
  onChoose: () => void;
  /** Drawn as a native radio button of the group `name`, its form value `value`. */
  radio?: { name: string; value: string; look: RadioLook };
}

function CardText({ look, title, text }: { look: keyof typeof CARD_LOOKS; title: string; text?: string }) {
  if (text === undefined) return <>{title}</>;
  return (
    <span>
      <span className={CARD_LOOKS[look].title}>{title}</span>
      <span className={CARD_LOOKS[look].text}>{text}</span>
    </span>
  );
}

/** One choice among several, drawn as a card with a round marker. */
export function ChoiceCard({ title, text, chosen, onChoose, radio }: ChoiceCardProps) {
  if (radio) {
    const look = CARD_LOOKS[radio.look];
    return (
      <label className={look.card(chosen)}>
        <input type="radio" name={radio.name} value={radio.value} checked={chosen} onChange={onChoose} className={look.marker} />
        <CardText look={radio.look} title={title} text={text} />
      </label>
    );
  }
  return (
    <button type="button" aria-pressed={chosen} onClick={onChoose} className={CARD_LOOKS.marked.card(chosen)}>
      <span
        className={`mt-0.5 flex h-4 w-4 shrink-0 items-center justify-center rounded-full border ${
          chosen ? 'border-brand bg-brand' : 'border-line-strong bg-white'
        }`}
      >
        {chosen && <Check size={10} strokeWidth={3} className="text-white" />}
      </span>
      <CardText look="marked" title={title} text={text} />
    </button>
  );
}

export function BusyStartButton(props: { busy: boolean; icon: LucideIcon; label: string; busyLabel: string; onStart: () => void }) {
  const Icon = props.icon;
  return (
    <button
      type="button"
      disabled={props.busy}
      onClick={props.onStart}
      className={`flex h-9 w-full items-center justify-center gap-2 rounded text-[13px] font-medium text-white ${
        props.busy ? 'cursor-not-allowed bg-slate-400' : 'bg-brand hover:bg-brand-hover'
      }`}
    >
      {props.busy ? <Loader2 size={15} className="animate-spin" /> : <Icon size={15} />}
      {props.busy ? props.busyLabel : props.label}
    </button>
  );
}

/** An options panel's drop-down list, the full width of its column. */
export const SELECT_FIELD = 'h-8 w-full rounded border border-line-strong bg-white px-2 text-[13px] text-slate-800 outline-none focus:border-brand';

/** A labelled one-line field of an options panel: text, or masked with `type` "password". */
export function LabelledField(props: {
  label: string;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  type?: 'text' | 'password';
}) {
  return (
    <label className="block">
      <span className="mb-1 block text-[12px] font-medium text-slate-700">{props.label}</span>
      <input
        type={props.type ?? 'text'}
        autoComplete={props.type === 'password' ? 'new-password' : 'off'}
        value={props.value}
        placeholder={props.placeholder}
        onChange={(event) => props.onChange(event.target.value)}
        className="h-8 w-full rounded border border-line-strong bg-white px-2.5 text-[13px] text-slate-800 outline-none placeholder:text-slate-400 focus:border-brand"
      />
    </label>
  );
}

// Written out whole so the style sheet holds each.
const SECTION_SPACING = { 0: undefined, 1.5: 'space-y-1.5', 2: 'space-y-2', 2.5: 'space-y-2.5', 3: 'space-y-3' } as const;

/**
 * A titled block of an options panel, its small-caps heading led by an icon
 * when one is given; `spacing` is the gap between its parts, and `headingGap`
 * keeps the usual gap under the heading where that is smaller.
 */
export function OptionSection(props: {
  title: string;
  icon?: LucideIcon;
  spacing?: keyof typeof SECTION_SPACING;
  headingGap?: boolean;
  children: ReactNode;
}) {
  const { title, icon: Icon, spacing = 2, headingGap = false, children } = props;
  return (
    <section className={SECTION_SPACING[spacing]}>
      <h4 className={`${SMALL_CAPS_HEADING}${headingGap ? ' mb-2' : ''}${Icon ? ' flex items-center gap-1.5' : ''}`}>
        {Icon && <Icon size={13} strokeWidth={2} />}
        {title}
      </h4>
      {children}
    </section>
  );
}
