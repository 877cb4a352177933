import { Loader2 } from 'lucide-react';

/**
 * The half-transparent layer over a tool's view while it works, with its
 * spinning loader and text. No backdrop blur: with the spinner turning, the
 * blur of the whole view was drawn again every frame, and that drawing took
 * most of the processor from the worker doing the run.
 */
export function BusyLayer({ text, testId }: { text: string; testId: string }) {
  return (
    <div data-testid={testId} className="absolute inset-0 z-30 flex flex-col items-center justify-center bg-white/80">
      <Loader2 size={40} className="animate-spin text-brand" />
      <p className="mt-3 text-sm font-medium text-slate-700">{text}</p>
    </div>
  );
}
