import { Download, Terminal, Trash2 } from 'lucide-react';
import type { LogEntry, LogFilters } from '../../shared/logger';
import type { Setter } from '../../shared/workspaceInputs';
import { OptionSection } from '../../shared/toolControls';
import { exportLogs } from './exportLogs';

export interface LogsOptionsProps {
  logs: LogEntry[];
  setLogs: Setter<LogEntry[]>;
  logFilters: LogFilters;
  setLogFilters: Setter<LogFilters>;
}

const FILTER_BOXES: Array<{ flag: keyof LogFilters; caption: string }> = [
  { flag: 'error', caption: 'Errors' },
  { flag: 'warn', caption: 'Warnings' },
  { flag: 'info', caption: 'Information' },
];

const actionButton =
  'flex h-9 w-full items-center justify-center gap-2 rounded border border-line-dark bg-white text-[13px] font-medium text-slate-700';

export function LogsOptions({ logs, setLogs, logFilters, setLogFilters }: LogsOptionsProps) {
  return (
    <div className="space-y-4 px-4 pb-4">
      <OptionSection title="Log Filters" icon={Terminal} spacing={0} headingGap>
        <div className="space-y-1.5 rounded border border-panel-rule bg-white p-3">
          {FILTER_BOXES.map(({ flag, caption }) => (
            <label key={flag} className="flex items-center gap-2 text-[13px] text-slate-700">
              <input
                type="checkbox"
                data-flag={flag}
                checked={logFilters[flag]}
                onChange={(event) => {
                  const checked = event.target.checked;
                  setLogFilters((current) => ({ ...current, [flag]: checked }));
                }}
                className="h-4 w-4 accent-brand"
              />
              {caption}
            </label>
          ))}
        </div>
      </OptionSection>
      <div className="space-y-2">
        <button type="button" onClick={() => void exportLogs(logs)} className={`${actionButton} hover:bg-surface-dim`}>
          <Download size={15} />
          Export Logs
        </button>
        <button
          type="button"
          onClick={() => setLogs([])}
          className={`${actionButton} hover:border-red-300 hover:bg-red-50 hover:text-red-700`}
        >
          <Trash2 size={15} />
          Clear Console
        </button>
      </div>
    </div>
  );
}
