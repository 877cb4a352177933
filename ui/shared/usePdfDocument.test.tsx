// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../platform/host';
import type { PDFDocumentProxy } from './pageRender';
import { usePdfDocument, type PdfDocumentOptions, type PdfDocumentState } from './usePdfDocument';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// Opens that the test settles by hand; each task records whether it was destroyed.
interface FakeTask {
  path: string;
  destroyed: boolean;
  resolve: () => void;
  reject: (error: unknown) => void;
}
let tasks: FakeTask[];
let renewals: { doc: PDFDocumentProxy; retired: number }[];
const docOf = new Map<FakeTask, PDFDocumentProxy>();

// The view's own open (with a release) and the shared one are alike here.
vi.mock('./pdfjs', () => {
  const fakeOpen = (path: string) => {
    let settle!: { resolve: (doc: PDFDocumentProxy) => void; reject: (error: unknown) => void };
    const promise = new Promise<PDFDocumentProxy>((resolve, reject) => (settle = { resolve, reject }));
    const task: FakeTask = {
      path,
      destroyed: false,
      resolve: () => settle.resolve(docOf.get(task)!),
      reject: (error) => settle.reject(error),
    };
    const loadingTask = {
      promise,
      destroy: async () => {
        task.destroyed = true;
      },
      renew: async () => {
        const fresh = { doc: { numPages: path.length } as unknown as PDFDocumentProxy, retired: 0, retire: async () => void fresh.retired++ };
        renewals.push(fresh);
        return fresh;
      },
    };
    docOf.set(task, { numPages: path.length, loadingTask } as unknown as PDFDocumentProxy);
    tasks.push(task);
    return loadingTask;
  };
  return { openDocument: (record: DocumentRecord) => fakeOpen(record.full_path), openPdfFile: fakeOpen };
});

const record = (path: string): DocumentRecord => ({ name: path, full_path: path }) as DocumentRecord;

let root: Root;
let state: PdfDocumentState<unknown>;
let options: PdfDocumentOptions<unknown>;

function Probe({ doc }: { doc: DocumentRecord | null }) {
  state = usePdfDocument(doc, options);
  return null;
}

const show = (doc: DocumentRecord | null) => act(() => root.render(<Probe doc={doc} />));
const task = (path: string) => tasks.filter((t) => t.path === path).at(-1)!;
const open = (path: string) => act(async () => task(path).resolve());
const fail = (path: string, error: unknown) => act(async () => task(path).reject(error));
const shownPath = () => tasks.find((t) => docOf.get(t) === state.doc)?.path ?? null;

beforeEach(() => {
  tasks = [];
  renewals = [];
  options = {};
  root = createRoot(document.createElement('div'));
});
afterEach(() => act(() => root.unmount()));

describe('usePdfDocument', () => {
  it('shows the opened document, loading until it opens', async () => {
    await show(record('a.pdf'));
    expect(state).toMatchObject({ doc: null, loading: true, failure: null });
    await open('a.pdf');
    expect(shownPath()).toBe('a.pdf');
    expect(state.loading).toBe(false);
  });

  it('drops and destroys an overtaken open, even one that ends last', async () => {
    await show(record('a.pdf'));
    await show(record('b.pdf'));
    await open('b.pdf');
    await open('a.pdf');
    expect(shownPath()).toBe('b.pdf');
    expect(task('a.pdf').destroyed).toBe(true);
    expect(task('b.pdf').destroyed).toBe(false);
  });

  it.each([
    // keep, shown while b opens, shown with none active
    [undefined, null, null],
    ['until-replaced', 'a.pdf', null],
    ['last', 'a.pdf', 'b.pdf'],
  ] as const)('with keep %s the last document is shown while the next opens: %s; with none active: %s', async (keep, whileOpening, withNone) => {
    options = { keep };
    await show(record('a.pdf'));
    await open('a.pdf');
    await show(record('b.pdf'));
    expect(shownPath()).toBe(whileOpening);
    expect(task('a.pdf').destroyed).toBe(whileOpening === null);
    await open('b.pdf');
    expect(shownPath()).toBe('b.pdf');
    expect(task('a.pdf').destroyed).toBe(true);
    await show(null);
    expect(shownPath()).toBe(withNone);
    expect(task('b.pdf').destroyed).toBe(withNone === null);
    expect(state.loading).toBe(false);
  });

  it('reports a failed open once, with its console line, and clears it for the next open', async () => {
    options = { failureLine: 'Open failed:' };
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const error = new Error('damaged');
    await show(record('a.pdf'));
    await fail('a.pdf', error);
    expect(state).toMatchObject({ doc: null, loading: false, failure: { error } });
    expect(logged.mock.calls).toEqual([['Open failed:', error]]);
    await show(record('b.pdf'));
    expect(state.failure).toBeNull();
    logged.mockRestore();
  });

  it('opens again for a new record of the same path only when asked to', async () => {
    await show(record('a.pdf'));
    await show(record('a.pdf'));
    expect(tasks).toHaveLength(1);
    options = { reopenForRecord: true };
    await show(record('a.pdf'));
    await show(record('a.pdf'));
    expect(tasks).toHaveLength(3);
  });

  it('answers what was taken before the open beside its document, and opens nothing once overtaken', async () => {
    const asked: string[] = [];
    let answer!: (value: string) => void;
    options = {
      before: (path) => {
        asked.push(path);
        return new Promise<string>((resolve) => (answer = resolve));
      },
    };
    await show(record('a.pdf'));
    const answerA = answer;
    await show(record('b.pdf'));
    await act(async () => answerA('a taken'));
    expect(tasks.map((t) => t.path)).toEqual([]);
    await act(async () => answer('b taken'));
    await open('b.pdf');
    expect(asked).toEqual(['a.pdf', 'b.pdf']);
    expect(state.taken).toBe('b taken');
    expect(shownPath()).toBe('b.pdf');
  });

  it('hands documents no longer shown to the release in place of destroying them, also on unmount', async () => {
    const released: string[] = [];
    options = { release: (doc) => released.push(tasks.find((t) => docOf.get(t) === doc)!.path) };
    await show(record('a.pdf'));
    await open('a.pdf');
    await show(record('b.pdf'));
    await open('b.pdf');
    expect(released).toEqual(['a.pdf']);
    expect(task('a.pdf').destroyed).toBe(false);
    await act(() => root.unmount());
    expect(released).toEqual(['a.pdf', 'b.pdf']);
    root = createRoot(document.createElement('div')); // for afterEach
  });

  it('shows the document renewed under the same hold, and retires the old one with the hold unless its caller did', async () => {
    show(record('/a.pdf'));
    await open('/a.pdf');
    const old = state.doc;
    const renewal = await act(() => state.renew());
    expect(state.doc).toBe(renewal!.doc);
    expect(state.doc).not.toBe(old);
    expect(task('/a.pdf').destroyed).toBe(false);
    await act(() => renewal!.retire());
    expect(renewals[0].retired).toBe(1);
    // Shown once it is ready to be.
    let ready!: () => void;
    let shownLate!: Promise<unknown>;
    await act(async () => {
      shownLate = state.renew(() => new Promise<void>((resolve) => (ready = resolve)));
    });
    expect(state.doc).toBe(renewal!.doc);
    await act(async () => {
      ready();
      await shownLate;
    });
    expect(state.doc).toBe(renewals[1].doc);
    show(null);
    expect(task('/a.pdf').destroyed).toBe(true);
    expect(renewals.map((r) => r.retired)).toEqual([1, 1]);
  });

  it('renews nothing for a view whose documents go to a release', async () => {
    options = { release: () => undefined };
    show(record('/a.pdf'));
    await open('/a.pdf');
    expect(await act(() => state.renew())).toBeNull();
    expect(renewals).toHaveLength(0);
  });
});
