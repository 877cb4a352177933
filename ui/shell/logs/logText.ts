// What the console shows and what the exported log file holds. No React and no
// host calls here, so the rules run in Node.
import type { LogEntry, LogFilters } from '../../shared/logger';

export const LOG_FILE_NAME = 'korvel_pdf_editor_logs.log';

export const LOG_FILE_FILTER = { name: 'Log File', extensions: ['log', 'txt'] };

const FLAG_OF_LEVEL = { INFO: 'info', WARN: 'warn', ERROR: 'error' } as const;

/** An entry is hidden only when the flag of its own level is off. */
export function passesFilters(entry: LogEntry, filters: LogFilters): boolean {
  return filters[FLAG_OF_LEVEL[entry.level]] !== false;
}

const two = (n: number) => String(n).padStart(2, '0');

/** Local time on the 24-hour clock, to the millisecond: 09:04:05.007. */
export function consoleTime(timestamp: Date): string {
  const ms = String(timestamp.getMilliseconds()).padStart(3, '0');
  return `${two(timestamp.getHours())}:${two(timestamp.getMinutes())}:${two(timestamp.getSeconds())}.${ms}`;
}

/**
 * One line per entry, in UTC: "[2026-01-05T09:04:05.007Z] [INFO] message".
 * Every entry counts, whatever the filters; no line feed after the last line.
 */
export function logFileText(entries: readonly LogEntry[]): string {
  return entries.map((entry) => `[${entry.timestamp.toISOString()}] [${entry.level}] ${entry.message}`).join('\n');
}
