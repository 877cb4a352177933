import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../platform/host';
import { listen } from './events';
import type { LogEntry } from './logger';
import { forgetOpenState, markFailed, openFailed } from './openStates';
import { useFakePage } from '../testing/fakePage';

useFakePage();
let log: string[];
beforeEach(() => {
  log = [];
  listen('app-log', (entry: LogEntry) => log.push(`${entry.level} ${entry.message}`), 'window');
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

const record = (name: string): DocumentRecord => ({ name, size: '1 B', date: '0', path: '/docs', full_path: `/docs/${name}`, is_locked: false });

describe('documents that did not open', () => {
  it('are known by whole path and logged once, at error level with the name and the reason', () => {
    const empty = record('empty.pdf');
    expect(openFailed(empty)).toBe(false);
    markFailed(empty, new Error('The PDF file is empty, i.e. its size is zero bytes.'));
    markFailed({ ...empty, name: 'again.pdf' }, 'a second failure of the same file');
    expect(log).toEqual(['ERROR Failed to open file: empty.pdf (The PDF file is empty, i.e. its size is zero bytes.)']);
    expect(openFailed({ ...empty, size: '2 B' })).toBe(true);
    expect(openFailed(record('other.pdf'))).toBe(false);
    expect(openFailed(null)).toBe(false);
  });

  it('are judged afresh when imported again', () => {
    const random = record('random.pdf');
    markFailed(random, { name: 'InvalidPDFException', message: 'Invalid PDF structure.' });
    forgetOpenState(random.full_path);
    expect(openFailed(random)).toBe(false);
    markFailed(random, 'still not a PDF');
    expect(log).toEqual(['ERROR Failed to open file: random.pdf (Invalid PDF structure.)', 'ERROR Failed to open file: random.pdf (still not a PDF)']);
  });
});
