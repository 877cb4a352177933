// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useLatestLoad } from './useLatestLoad';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// Loads that the test settles by hand, in any order.
let pending: Map<string, { resolve: (v: string) => void; reject: (e: Error) => void }>;
let started: string[];
let reported: string[];
const load = (source: string) => {
  started.push(source);
  return new Promise<string>((resolve, reject) => pending.set(source, { resolve, reject }));
};

function Probe({ source }: { source: string | null }) {
  useLatestLoad(source, load, {
    onLoaded: (value, from) => reported.push(`${from}: ${value}`),
    onFailed: (error, from) => reported.push(`${from} failed: ${(error as Error).message}`),
  });
  return null;
}

let root: Root;
const show = (source: string | null) => act(() => root.render(<Probe source={source} />));
const settle = (source: string, how: 'resolve' | 'reject') =>
  act(async () => {
    const load = pending.get(source)!;
    if (how === 'resolve') load.resolve(`loaded ${source}`);
    else load.reject(new Error(`bad ${source}`));
  });

beforeEach(() => {
  pending = new Map();
  started = [];
  reported = [];
  root = createRoot(document.createElement('div'));
});
afterEach(() => act(() => root.unmount()));

describe('useLatestLoad', () => {
  it('reports the load of the current source, success or failure', async () => {
    await show('a');
    await settle('a', 'resolve');
    await show('b');
    await settle('b', 'reject');
    expect(reported).toEqual(['a: loaded a', 'b failed: bad b']);
  });

  it.each(['resolve', 'reject'] as const)('drops an overtaken load that would %s, even when it ends last', async (how) => {
    await show('a');
    await show('b');
    await settle('b', 'resolve');
    await settle('a', how);
    expect(reported).toEqual(['b: loaded b']);
  });

  it('runs nothing without a source and drops what ends after unmounting', async () => {
    await show(null);
    expect(started).toEqual([]);
    await show('a');
    await act(() => root.unmount());
    await settle('a', 'resolve');
    expect(reported).toEqual([]);
    root = createRoot(document.createElement('div')); // for afterEach
  });
});
