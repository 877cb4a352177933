// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { markRenewal } from '../shared/documentRenewal';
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
  const seen: { sizes: readonly (PageSize | null)[]; want: (first: number, end: number) => void; show: (other: PDFDocumentProxy) => void } = {
    sizes: [],
    want: () => {},
    show: (other) => act(() => root!.render(<Probe doc={other} />)),
  };
  function Probe({ doc }: { doc: PDFDocumentProxy }) {
    [seen.sizes, seen.want] = usePageSizes(doc);
    return null;
  }
  root = createRoot(document.createElement('div'));
  act(() => root!.render(<Probe doc={doc} />));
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

  it('keeps the sizes read when the same file is opened afresh in its place, and only then', async () => {
    const old = longDocument(1321);
    const seen = mount(old);
    await settle();
    act(() => seen.want(9, 12));
    await settle();
    const fresh = longDocument(1321);
    markRenewal(fresh, old);
    seen.show(fresh);
    await settle();
    expect(seen.sizes.slice(9, 12).map((size) => size?.width)).toEqual([10, 11, 12]);
    act(() => seen.want(10, 14));
    await settle();
    // Only the pages the old one never read are read again.
    expect(fresh.getPage.mock.calls.map(([n]) => n).sort((a, b) => a - b)).toEqual([13, 14]);

    const another = longDocument(3);
    seen.show(another);
    await settle();
    expect(seen.sizes).toEqual([{ width: 1, height: 800 }, null, null]);
  });
});
