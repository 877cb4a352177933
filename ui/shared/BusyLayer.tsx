import { Loader2 } from 'lucide-react';

/** The half-transparent layer over a tool's view while it works, with its spinning loader and text. */
export function BusyLayer({ text, testId }: { text: string; testId: string }) {
  return (
    <div data-testid={testId} className="absolute inset-0 z-30 flex flex-col items-center justify-center bg-white/80 backdrop-blur-[2px]">
      <Loader2 size={40} className="animate-spin text-[#b12a27]" />
      <p className="mt-3 text-sm font-medium text-slate-700">{text}</p>
    </div>
  );
}
