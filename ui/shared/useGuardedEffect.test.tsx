// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useGuardedEffect } from './useGuardedEffect';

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
  useGuardedEffect(
    (isCurrent) => {
      if (source === null) return;
      load(source).then(
        (value) => isCurrent() && reported.push(`${source}: ${value}`),
        (error: Error) => isCurrent() && reported.push(`${source} failed: ${error.message}`),
      );
    },
    [source],
  );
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

describe('useGuardedEffect', () => {
  it('lets the current load report, success or failure', async () => {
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

  it('runs again only when an input changes and drops what ends after unmounting', async () => {
    await show('a');
    await show('a');
    expect(started).toEqual(['a']);
    await act(() => root.unmount());
    await settle('a', 'resolve');
    expect(reported).toEqual([]);
    root = createRoot(document.createElement('div')); // for afterEach
  });
});
