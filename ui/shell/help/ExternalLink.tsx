import type { ReactNode } from 'react';

// A new-window link: the host's opener script hands it to the system's default handler.
export function ExternalLink({ href, className, children }: { href: string; className?: string; children: ReactNode }) {
  return (
    <a href={href} target="_blank" rel="noreferrer" className={className}>
      {children}
    </a>
  );
}
