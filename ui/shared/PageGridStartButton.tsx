import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';

/** The start button of a page-grid tool's options panel, greyed while the tool cannot start. */
export function PageGridStartButton({ disabled, onClick, icon: Icon, children }: { disabled: boolean; onClick: () => void; icon: LucideIcon; children: ReactNode }) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className="flex h-9 w-full items-center justify-center gap-2 rounded bg-brand text-[13px] font-medium text-white hover:bg-brand-deep disabled:cursor-not-allowed disabled:opacity-50"
    >
      <Icon size={15} />
      {children}
    </button>
  );
}
