import { beforeEach, describe, expect, it, vi } from 'vitest';
import { listen } from './events';
import { useFakePage } from '../testing/fakePage';
import { appLogger, type LogEntry } from './logger';

useFakePage();
let entries: LogEntry[];
beforeEach(() => {
  entries = [];
  listen('app-log', (entry) => entries.push(entry), 'window');
});

describe('appLogger', () => {
  it.each([
    ['info', 'INFO', 'log'],
    ['warn', 'WARN', 'warn'],
    ['error', 'ERROR', 'error'],
  ] as const)('%s writes "[%s] message" to console.%s and broadcasts the entry', (operation, level, stream) => {
    const streams = {
      log: vi.spyOn(console, 'log').mockImplementation(() => {}),
      warn: vi.spyOn(console, 'warn').mockImplementation(() => {}),
      error: vi.spyOn(console, 'error').mockImplementation(() => {}),
    };
    const before = Date.now();
    appLogger[operation]('File  a.pdf\nsecond line');
    expect(streams[stream]).toHaveBeenCalledExactlyOnceWith(`[${level}] File  a.pdf\nsecond line`);
    for (const [name, spy] of Object.entries(streams)) if (name !== stream) expect(spy).not.toHaveBeenCalled();
    expect(entries).toHaveLength(1);
    expect(entries[0]).toMatchObject({ level, message: 'File  a.pdf\nsecond line' });
    expect(entries[0].timestamp.getTime()).toBeGreaterThanOrEqual(before);
    expect(entries[0].timestamp.getTime()).toBeLessThanOrEqual(Date.now());
  });

  it('gives every entry its own version 4 id and keeps the order of entries made at once', () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const messages = Array.from({ length: 50 }, (_, i) => `entry ${i}`);
    for (const message of messages) appLogger.info(message);
    expect(entries.map((e) => e.message)).toEqual(messages);
    for (const { id } of entries) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(new Set(entries.map((e) => e.id)).size).toBe(messages.length);
  });

  it('sends nothing to document listeners', () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const onDocument = vi.fn();
    listen('app-log', onDocument);
    appLogger.info('x');
    expect(onDocument).not.toHaveBeenCalled();
  });
});
