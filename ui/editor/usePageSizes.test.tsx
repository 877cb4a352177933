// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { PDFDocumentProxy } from '../shared/pageRender';
import { usePageSizes, type PageSize } from './usePageSizes';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A long document whose page n is n points wide; its reads are recorded. */
function longDocument(numPages: number) {
  const getPage = vi.fn(async (n: number) => ({ getViewport: () => ({ width: n, height: 800 }) }));
  return { numPages, getPage } as unknown as PDFDocumentProxy & { getPage: typeof getPage };
}

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
});

/** The hook mounted on `doc`: its last sizes and its call asking for pages. */
function mount(doc: PDFDocumentProxy) {
  const seen: { sizes: readonly (PageSize | null)[]; want: (first: number, end: number) => void } = { sizes: [], want: () => {} };
  function Probe() {
    [seen.sizes, seen.want] = usePageSizes(doc);
    return null;
  }
  root = createRoot(document.createElement('div'));
  act(() => root!.render(<Probe />));
  return seen;
}

const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 200)));

describe('the page sizes of a long document', () => {
  it('reads page 1 and the pages asked for, and no other', async () => {
    const doc = longDocument(1321);
    const seen = mount(doc);
    await settle();
    expect(seen.sizes[0]).toEqual({ width: 1, height: 800 });
    act(() => seen.want(700, 703));
    // Asked again, or in part: nothing is read twice.
    act(() => seen.want(701, 704));
    await settle();
    expect(doc.getPage.mock.calls.map(([n]) => n).sort((a, b) => a - b)).toEqual([1, 701, 702, 703, 704]);
    expect(seen.sizes.slice(700, 704).map((size) => size?.width)).toEqual([701, 702, 703, 704]);
    expect(seen.sizes[2]).toBeNull();
  });
});
