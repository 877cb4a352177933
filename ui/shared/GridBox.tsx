import type { ReactNode } from 'react';

/** The white box that holds a page grid; scrolls on its own. */
export function GridBox({ children, overlay }: { children: ReactNode; overlay?: ReactNode }) {
  return (
    <div data-testid="page-box" className="relative min-h-0 flex-1 overflow-hidden rounded-lg border border-line bg-white">
      <div className="h-full overflow-y-auto p-6">{children}</div>
      {overlay}
    </div>
  );
}
