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
