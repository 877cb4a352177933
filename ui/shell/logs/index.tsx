// The "Logs" tool, and the batching of entries the window's log list fills by.
import { Terminal } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { LogsOptions } from './LogsOptions';
import { LogsView } from './LogsView';

export { entryBatches } from './entryBatches';

export const logsTool: ToolDefinition = {
  id: 'Logs',
  group: null,
  icon: Terminal,
  view: ({ logs, logFilters }) => <LogsView logs={logs} logFilters={logFilters} />,
  panel: ({ logs, setLogs, logFilters, setLogFilters }) => (
    <LogsOptions logs={logs} setLogs={setLogs} logFilters={logFilters} setLogFilters={setLogFilters} />
  ),
};
