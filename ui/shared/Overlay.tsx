import { X } from 'lucide-react';
import type { ReactNode } from 'react';

// A dialog's layer over the whole window, title bar included. Layers stack in
// mount order; the veil takes every press and reacts to none.
export function Overlay({ veil, children, label }: { veil: string; children: ReactNode; label: string }) {
  return (
    <div role="dialog" aria-modal="true" aria-label={label} className={`fixed inset-0 z-50 flex items-center justify-center p-6 ${veil}`}>
      {children}
    </div>
  );
}

/** A dialog's header: its title at the left, the close cross at the right. */
export function DialogHeader({ children, onClose, className = '' }: { children: ReactNode; onClose: () => void; className?: string }) {
  return (
    <div className={`flex items-center justify-between px-4 py-3 ${className}`}>
      {children}
      <button type="button" aria-label="Close" onClick={onClose} className="rounded p-1 text-slate-500 hover:bg-black/[0.07] hover:text-slate-800">
        <X size={16} />
      </button>
    </div>
  );
}

/** A dialog's title in its header, led by an icon when one is given. */
export function DialogTitle({ children, icon }: { children: ReactNode; icon?: ReactNode }) {
  return <h2 className={`${icon ? 'flex items-center gap-2 ' : ''}text-[13px] font-bold uppercase tracking-wider text-slate-700`}>{icon}{children}</h2>;
}

/**
 * How a dialog's footer is drawn: "band" a lighter band under a rule, "dim" a
 * darker one, "bare" no band on the dialog's own grey. Its plain buttons take
 * the same look, so they light up against what they stand on.
 */
export type FooterLook = 'band' | 'dim' | 'bare';

const FOOTER_LOOKS: Record<FooterLook, string> = {
  band: 'border-t border-line-soft bg-surface px-4',
  dim: 'border-t border-line bg-surface-dim px-5',
  bare: 'px-4',
};

const BUTTON_LOOKS: Record<FooterLook, string> = {
  band: 'px-4 hover:bg-surface-dim disabled:opacity-50',
  dim: 'px-4 hover:bg-surface disabled:cursor-not-allowed disabled:opacity-50',
  bare: 'px-5 hover:bg-surface',
};

/** A dialog's footer: its buttons at the right. */
export function DialogFooter({ children, look = 'band' }: { children: ReactNode; look?: FooterLook }) {
  return <div className={`flex justify-end gap-2 py-3 ${FOOTER_LOOKS[look]}`}>{children}</div>;
}

/** A dialog footer's plain button, beside its coloured one. */
export function DialogButton({
  children,
  onClick,
  disabled,
  look = 'band',
}: {
  children: ReactNode;
  onClick: () => void;
  disabled?: boolean;
  look?: FooterLook;
}) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className={`h-8 rounded border border-line-dark bg-white text-[13px] font-medium text-slate-700 ${BUTTON_LOOKS[look]}`}
    >
      {children}
    </button>
  );
}
