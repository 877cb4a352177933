// The application log: every entry goes to the developer console and, as the
// window event `app-log`, into the root view's list.
import { sendEvent } from './events';

export type LogLevel = 'INFO' | 'WARN' | 'ERROR';

export interface LogEntry {
  id: string;
  timestamp: Date;
  level: LogLevel;
  message: string;
}

export interface LogFilters {
  info: boolean;
  warn: boolean;
  error: boolean;
}

export const ALL_LEVELS: LogFilters = { info: true, warn: true, error: true };

function uuidV4(): string {
  if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  // randomUUID exists only in secure contexts; build the same form by hand otherwise.
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

const consoleStream: Record<LogLevel, (line: string) => void> = {
  INFO: (line) => console.log(line),
  WARN: (line) => console.warn(line),
  ERROR: (line) => console.error(line),
};

export function dispatchLog(level: LogLevel, message: string): void {
  const entry: LogEntry = { id: uuidV4(), timestamp: new Date(), level, message };
  consoleStream[level](`[${level}] ${message}`);
  sendEvent('app-log', entry, 'window');
}

declare module './events' {
  interface BusEvents {
    'app-log': LogEntry;
  }
}

export const appLogger = {
  info: (message: string) => dispatchLog('INFO', message),
  warn: (message: string) => dispatchLog('WARN', message),
  error: (message: string) => dispatchLog('ERROR', message),
};
