import type { LucideIcon } from 'lucide-react';

/** What a tool's view shows while no document is active. */
export function NoDocumentPrompt({ icon: Icon, text }: { icon: LucideIcon; text: string }) {
  return (
    <div data-testid="no-document" className="flex h-full min-h-full w-full flex-col items-center justify-center bg-surface-dim text-center">
      <Icon size={96} strokeWidth={1} className="mb-5 text-slate-300" />
      <h2 className="text-lg font-semibold text-slate-600">No Document Selected</h2>
      <p className="mt-1 text-sm text-slate-500">{text}</p>
    </div>
  );
}
