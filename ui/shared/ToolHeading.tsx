import type { ReactNode } from 'react';

/** A tool view's title and description, with its buttons on the right. */
export function ToolHeading({ title, description, children }: { title: string; description: string; children?: ReactNode }) {
  return (
    <div className="mb-4 flex items-start justify-between gap-4">
      <div className="min-w-0">
        <h2 className="text-2xl font-bold text-slate-800">{title}</h2>
        <p className="mt-1 break-words text-sm text-slate-500">{description}</p>
      </div>
      <div className="flex shrink-0 items-center gap-2">{children}</div>
    </div>
  );
}
