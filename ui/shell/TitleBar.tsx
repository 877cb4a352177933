import { Search } from 'lucide-react';
import { useState } from 'react';
import { appWindow } from '../platform/host';
import { sendEvent } from '../shared/events';

export interface TitleBarProps {
  onOpenImport: () => void;
  onOpenExport: () => void;
  onOpenHelp: () => void;
  onOpenClose: () => void;
}

// Window requests that fail change nothing on screen.
const quietly = (request: Promise<unknown>) => void request.catch(() => undefined);

const commandButton =
  'h-8 rounded px-3 text-[13px] font-medium text-slate-700 hover:bg-black/[0.07] active:bg-black/[0.12]';
const windowButton = 'flex h-full w-[46px] items-center justify-center text-slate-700';

// The window glyphs are drawn directly, 10 px square, in the text colour.
function Glyph({ d }: { d: string }) {
  return (
    <svg width="10" height="10" viewBox="0 0 10 10" fill="none" aria-hidden="true">
      <path d={d} stroke="currentColor" strokeWidth="1" />
    </svg>
  );
}

export function TitleBar({ onOpenImport, onOpenExport, onOpenHelp, onOpenClose }: TitleBarProps) {
  // Chooses the glyph only; the window's real state is asked for on each click.
  const [maximized, setMaximized] = useState(false);

  const toggleMaximize = async () => {
    let isMaximized: boolean;
    try {
      isMaximized = await appWindow.isMaximized();
    } catch {
      return;
    }
    if (isMaximized) {
      quietly(appWindow.unmaximize());
      setMaximized(false);
    } else {
      quietly(appWindow.maximize());
      setMaximized(true);
    }
  };

  return (
    <header
      data-drag-region=""
      className="flex h-12 shrink-0 select-none items-center justify-between border-b border-chrome-edge bg-chrome"
    >
      <div data-drag-region="" className="flex h-full items-center gap-1 pl-3">
        <div data-drag-region="" className="mr-4 flex items-center gap-2 text-[15px] font-bold text-slate-800">
          <img src="./icon.png" alt="" draggable={false} className="h-7 w-7" />
          PDF <span className="-ml-1 text-brand">Editor</span>
        </div>
        <button type="button" className={`${commandButton} flex items-center gap-1.5`} onClick={() => sendEvent('open-global-search')}>
          <Search size={15} strokeWidth={2} />
          Search
        </button>
        <div className="mx-2 h-5 w-px bg-chrome-divider" />
        <button type="button" className={commandButton} onClick={onOpenImport}>
          Import
        </button>
        <button type="button" className={commandButton} onClick={onOpenExport}>
          Export
        </button>
        <button type="button" className={commandButton} onClick={onOpenHelp}>
          Help
        </button>
      </div>
      <div className="flex h-full items-stretch">
        <button
          type="button"
          aria-label="Minimize"
          className={`${windowButton} hover:bg-black/[0.07]`}
          onClick={() => quietly(appWindow.minimize())}
        >
          <Glyph d="M0 5.5 H10" />
        </button>
        <button
          type="button"
          aria-label={maximized ? 'Restore' : 'Maximize'}
          className={`${windowButton} hover:bg-black/[0.07]`}
          onClick={toggleMaximize}
        >
          <Glyph d={maximized ? 'M0.5 2.5 H7.5 V9.5 H0.5 Z M2.5 2.5 V0.5 H9.5 V7.5 H7.5' : 'M0.5 0.5 H9.5 V9.5 H0.5 Z'} />
        </button>
        <button
          type="button"
          aria-label="Close"
          className={`${windowButton} hover:bg-window-close hover:text-white`}
          onClick={onOpenClose}
        >
          <Glyph d="M0.5 0.5 L9.5 9.5 M9.5 0.5 L0.5 9.5" />
        </button>
      </div>
    </header>
  );
}
