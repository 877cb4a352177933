import type { LucideIcon } from 'lucide-react';

/** The brand-red button at the foot of an options panel that starts the tool's run; always enabled. */
export function StartButton({ icon: Icon, label, onClick }: { icon: LucideIcon; label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="flex h-9 w-full items-center justify-center gap-2 rounded bg-brand text-[13px] font-medium text-white hover:bg-brand-hover"
    >
      <Icon size={15} />
      {label}
    </button>
  );
}
