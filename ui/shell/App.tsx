import { useEffect } from 'react';
import { currentWindowLabel } from '../platform/core';

// Placeholder root until the shell lands; marks the page as started.
export function App() {
  useEffect(() => {
    document.documentElement.dataset.window = currentWindowLabel();
  }, []);
  return <div className="h-screen w-screen bg-[#e5e5e5]" data-testid="app-root" />;
}
