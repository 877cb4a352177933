// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PagePickerFrame } from './PagePickerFrame';
import type { PDFDocumentProxy } from './pageRender';
import type { PagePicker } from './usePagePicker';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
// jsdom lays nothing out: the grid's scroll box never changes size.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;

let root: Root;
let host: HTMLDivElement;
beforeEach(() => {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

/** A document of three pages whose drawing never starts: each page asked for is counted. */
function pickerOfThreePages() {
  const getPage = vi.fn(() => new Promise<never>(() => {}));
  const pdfDoc = { numPages: 3, getPage } as unknown as PDFDocumentProxy;
  const picker: PagePicker = {
    pdfDoc,
    shown: null,
    pageCount: 3,
    loading: false,
    loadError: '',
    selection: [],
    toggle: () => {},
    selectAll: () => {},
    clearSelection: () => {},
  };
  return { picker, getPage };
}

const frame = (picker: PagePicker, busy: boolean, busyStyle: 'replace' | 'overlay' = 'replace') => (
  <PagePickerFrame testId="frame" title="Split Document" description="" picker={picker} busy={busy} busyStyle={busyStyle} busyText="Loading pages..." selectedLabel="Selected Pages: " />
);
const grid = () => host.querySelector('[data-testid=page-grid]');
const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));

describe('PagePickerFrame', () => {
  it('shows the spinner in place of the grid while busy, and the same grid afterwards without asking for its pages again', async () => {
    const { picker, getPage } = pickerOfThreePages();
    act(() => root.render(frame(picker, false)));
    await settle();
    const shown = grid();
    expect(shown?.querySelectorAll('[data-page-number]')).toHaveLength(3);
    const asked = getPage.mock.calls.length;
    expect(asked).toBeGreaterThan(0);

    act(() => root.render(frame(picker, true)));
    await settle();
    expect(host.textContent).toContain('Loading pages...');
    expect(grid()).toBe(shown);
    expect(shown?.closest('.hidden')).not.toBeNull();

    act(() => root.render(frame(picker, false)));
    await settle();
    expect(host.textContent).not.toContain('Loading pages...');
    expect(grid()).toBe(shown);
    expect(shown?.closest('.hidden')).toBeNull();
    expect(getPage.mock.calls.length).toBe(asked);
  });

  it('shows a load error instead of the grid, and the grid under the overlay stays in view', async () => {
    const { picker } = pickerOfThreePages();
    act(() => root.render(frame({ ...picker, loadError: 'Failed to load document for splitting.' }, false)));
    expect(host.textContent).toContain('Failed to load document for splitting.');
    expect(grid()).toBeNull();
    act(() => root.render(frame(picker, true, 'overlay')));
    await settle();
    expect(host.textContent).toContain('Loading pages...');
    expect(grid()?.closest('.hidden')).toBeNull();
  });
});
