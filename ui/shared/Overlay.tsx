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

/** A dialog's footer: its buttons at the right, on a lighter band. */
export function DialogFooter({ children }: { children: ReactNode }) {
  return <div className="flex justify-end gap-2 border-t border-line-soft bg-surface px-4 py-3">{children}</div>;
}

/** A dialog footer's plain button, beside its coloured one. */
export function DialogButton({ children, onClick, disabled }: { children: ReactNode; onClick: () => void; disabled?: boolean }) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className="h-8 rounded border border-line-dark bg-white px-4 text-[13px] font-medium text-slate-700 hover:bg-surface-dim disabled:opacity-50"
    >
      {children}
    </button>
  );
}
