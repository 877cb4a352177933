import type { LogEntry, LogFilters, LogLevel } from '../../shared/logger';
import { consoleTime, passesFilters } from './logText';

export interface LogsViewProps {
  logs: LogEntry[];
  logFilters: LogFilters;
}

const LEVEL_LOOK: Record<LogLevel, { level: string; message: string }> = {
  ERROR: { level: 'font-bold text-red-600', message: 'text-red-600' },
  WARN: { level: 'font-semibold text-orange-500', message: 'text-slate-800' },
  INFO: { level: 'text-slate-500', message: 'text-slate-800' },
};

// New entries appear as they arrive; the body keeps its scroll position.
export function LogsView({ logs, logFilters }: LogsViewProps) {
  const shown = logs.filter((entry) => passesFilters(entry, logFilters));
  return (
    <div className="flex h-full w-full flex-col bg-white p-6">
      <section data-testid="system-console" className="flex min-h-0 flex-1 flex-col overflow-hidden rounded border border-line-strong">
        <h2 className="shrink-0 border-b border-line-strong bg-surface-dim px-4 py-2 text-[11px] font-semibold uppercase tracking-widest text-slate-600">
          System Console
        </h2>
        <div data-testid="console-body" className="min-h-0 flex-1 overflow-y-auto px-4 py-2 font-mono text-[12px] leading-5 select-text">
          {shown.length === 0 ? (
            <p className="py-2 italic text-slate-400">No logs to display based on current filters.</p>
          ) : (
            shown.map((entry) => (
              <div key={entry.id} data-level={entry.level} className="flex gap-3 border-b border-slate-100 py-1">
                <span className="shrink-0 text-slate-400">[{consoleTime(entry.timestamp)}]</span>
                <span className={`w-16 shrink-0 ${LEVEL_LOOK[entry.level].level}`}>[{entry.level}]</span>
                <span className={`min-w-0 whitespace-pre-wrap break-words ${LEVEL_LOOK[entry.level].message}`}>{entry.message}</span>
              </div>
            ))
          )}
        </div>
      </section>
    </div>
  );
}
