import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../platform/host';
import { listen } from '../shared/events';
import { useFakePage } from '../testing/fakePage';
import type { LogEntry } from '../shared/logger';
import { addImportedRecords, pickedPaths } from './records';

useFakePage();
let log: string[];
beforeEach(() => {
  log = [];
  listen('app-log', (entry: LogEntry) => log.push(`${entry.level} ${entry.message}`), 'window');
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});

const record = (name: string, is_locked = false): DocumentRecord => ({
  name,
  size: '0.01 MB',
  date: '1765000000000',
  path: '/docs',
  full_path: `/docs/${name}`,
  is_locked,
});

// A list held the way React holds it: each update applies to the result of the one before.
function heldList(initial: DocumentRecord[]) {
  const state = { value: initial, updates: 0 };
  const set = (next: DocumentRecord[] | ((v: DocumentRecord[]) => DocumentRecord[])) => {
    state.updates += 1;
    state.value = typeof next === 'function' ? next(state.value) : next;
  };
  return { state, set };
}

describe('sorting an import answer', () => {
  it('appends open records to the list and locked ones to the queue, each in one update, in answer order', () => {
    const docs = heldList([record('old.pdf')]);
    const queue = heldList([]);
    addImportedRecords([record('a.pdf'), record('b.pdf', true), record('c.pdf'), record('d.pdf', true)], {
      setImportedDocs: docs.set,
      setLockedQueue: queue.set,
    });
    expect(docs.state.value.map((d) => d.name)).toEqual(['old.pdf', 'a.pdf', 'c.pdf']);
    expect(queue.state.value.map((d) => d.name)).toEqual(['b.pdf', 'd.pdf']);
    expect([docs.state.updates, queue.state.updates]).toEqual([1, 1]);
    expect(log).toEqual([
      'INFO Successfully imported file: a.pdf (0.01 MB)',
      'INFO Successfully imported file: c.pdf (0.01 MB)',
      'WARN Imported password-protected file: b.pdf. Added to unlock queue.',
      'WARN Imported password-protected file: d.pdf. Added to unlock queue.',
    ]);
  });

  it('adds again what is already listed, and does nothing for an empty answer', () => {
    const docs = heldList([record('a.pdf')]);
    const queue = heldList([]);
    const sinks = { setImportedDocs: docs.set, setLockedQueue: queue.set };
    addImportedRecords([], sinks);
    expect([docs.state.updates, queue.state.updates, log.length]).toEqual([0, 0, 0]);
    addImportedRecords([record('a.pdf')], sinks);
    expect(docs.state.value.map((d) => d.name)).toEqual(['a.pdf', 'a.pdf']);
  });

  it.each([
    [null, []],
    [[], []],
    ['/docs/a.pdf', ['/docs/a.pdf']],
    [['/docs/a.pdf', '/docs/b.pdf'], ['/docs/a.pdf', '/docs/b.pdf']],
  ])('the picker answer %j gives the paths %j', (answer, paths) => {
    expect(pickedPaths(answer)).toEqual(paths);
  });
});
