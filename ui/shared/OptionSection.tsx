import type { ReactNode } from 'react';
import { SMALL_CAPS_HEADING } from './designTokens';

/** A titled block of a page-grid tool's options panel. */
export function OptionSection({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="space-y-2">
      <h4 className={SMALL_CAPS_HEADING}>{title}</h4>
      {children}
    </section>
  );
}
