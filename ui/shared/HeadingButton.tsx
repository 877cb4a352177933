import type { ReactNode } from 'react';

export function HeadingButton({ onClick, children }: { onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="flex h-8 items-center gap-1.5 rounded border border-line-strong bg-white px-3 text-[13px] font-medium text-slate-700 hover:bg-slate-50"
    >
      {children}
    </button>
  );
}
