import { afterEach, describe, expect, it } from 'vitest';
import type { LogEntry, LogLevel } from '../../shared/logger';
import { consoleTime, logFileText, passesFilters } from './logText';

const entry = (level: LogLevel, message = 'm', iso = '2026-01-05T09:04:05.007Z'): LogEntry => ({
  id: `${level}-${message}`,
  timestamp: new Date(iso),
  level,
  message,
});

describe('passesFilters', () => {
  const on = { info: true, warn: true, error: true };
  it.each([
    ['INFO', { ...on, info: false }, false],
    ['INFO', { info: true, warn: false, error: false }, true],
    ['WARN', { ...on, warn: false }, false],
    ['WARN', { info: false, warn: true, error: false }, true],
    ['ERROR', { ...on, error: false }, false],
    ['ERROR', { info: false, warn: false, error: true }, true],
    ['INFO', { info: false, warn: false, error: false }, false],
  ] as const)('%s with %o passes: %s', (level, filters, expected) => {
    expect(passesFilters(entry(level), filters)).toBe(expected);
  });
});

describe('consoleTime', () => {
  const savedZone = process.env.TZ;
  afterEach(() => {
    process.env.TZ = savedZone;
  });

  it.each([
    ['UTC', '2026-01-05T09:04:05.007Z', '09:04:05.007'],
    ['UTC', '2026-01-05T23:59:59.999Z', '23:59:59.999'],
    ['UTC', '2026-01-05T00:00:00.000Z', '00:00:00.000'],
    // Away from UTC the hours differ from the file's, minutes and milliseconds do not.
    ['Asia/Kolkata', '2026-01-05T09:04:05.007Z', '14:34:05.007'],
    ['America/New_York', '2026-07-01T13:20:00.050Z', '09:20:00.050'],
  ])('in %s, %s shows as %s', (zone, iso, shown) => {
    process.env.TZ = zone;
    expect(consoleTime(new Date(iso))).toBe(shown);
  });
});

describe('logFileText', () => {
  it('writes every entry in order, UTC with milliseconds, joined by single line feeds', () => {
    const text = logFileText([
      entry('INFO', 'Application initialized successfully.', '2026-01-05T09:04:05.007Z'),
      entry('WARN', 'Imported password-protected file: a.pdf.', '2026-01-05T09:04:06.010Z'),
      entry('ERROR', 'Split failed', '2026-12-31T23:59:59.000Z'),
    ]);
    expect(text).toBe(
      '[2026-01-05T09:04:05.007Z] [INFO] Application initialized successfully.\n' +
        '[2026-01-05T09:04:06.010Z] [WARN] Imported password-protected file: a.pdf.\n' +
        '[2026-12-31T23:59:59.000Z] [ERROR] Split failed',
    );
  });

  it.each([
    ['an empty log', [], ''],
    ['a message with line feeds, kept as they are', [entry('INFO', 'one\ntwo  \n')], '[2026-01-05T09:04:05.007Z] [INFO] one\ntwo  \n'],
    ['non-ASCII text', [entry('INFO', 'Größe: 2 MB – ok')], '[2026-01-05T09:04:05.007Z] [INFO] Größe: 2 MB – ok'],
  ])('%s', (_, entries, expected) => {
    expect(logFileText(entries)).toBe(expected);
  });
});
