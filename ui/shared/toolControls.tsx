// Controls that the options panels and dialogs share: a titled section, a
// choice card with a round marker, the full-width start button that greys and
// spins while busy, a labelled field, and a dialog's plain button.
import { Check, Loader2, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { SMALL_CAPS_HEADING } from './designTokens';

/** The colours of a choice among buttons side by side: tinted red while chosen. */
export const choiceTint = (chosen: boolean) =>
  chosen ? 'border-brand bg-brand/10 text-brand' : 'border-line-strong bg-white text-slate-600 hover:bg-surface';

export function ChoiceCard(props: { title: string; text: string; chosen: boolean; onChoose: () => void }) {
  return (
    <button
      type="button"
      aria-pressed={props.chosen}
      onClick={props.onChoose}
      className={`flex w-full items-start gap-2.5 rounded-md border p-3 text-left transition-colors ${
        props.chosen ? 'border-brand bg-brand/5' : 'border-line bg-white hover:border-line-strong hover:bg-surface'
      }`}
    >
      <span
        className={`mt-0.5 flex h-4 w-4 shrink-0 items-center justify-center rounded-full border ${
          props.chosen ? 'border-brand bg-brand' : 'border-line-strong bg-white'
        }`}
      >
        {props.chosen && <Check size={10} strokeWidth={3} className="text-white" />}
      </span>
      <span>
        <span className="block text-[13px] font-semibold text-slate-800">{props.title}</span>
        <span className="mt-0.5 block text-[11px] leading-snug text-slate-500">{props.text}</span>
      </span>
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
