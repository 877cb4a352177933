import { Loader2 } from 'lucide-react';

export function Spinner({ text }: { text: string }) {
  return (
    <>
      <Loader2 size={40} className="animate-spin text-brand" />
      <p className="mt-3 text-sm font-medium text-slate-700">{text}</p>
    </>
  );
}
