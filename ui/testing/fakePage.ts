// For tests in Node: plain event targets stand in for the page's document and window.
import { afterEach, beforeEach, vi } from 'vitest';

export function useFakePage(): void {
  const page = globalThis as { document?: unknown; window?: unknown };
  beforeEach(() => {
    page.document = new EventTarget();
    page.window = new EventTarget();
  });
  afterEach(() => {
    delete page.document;
    delete page.window;
    vi.restoreAllMocks();
  });
}
