// What the workspace and the options column hand to the tools they mount.
import type { Dispatch, SetStateAction } from 'react';
import type { DocumentRecord } from '../platform/host';
import type { LogEntry, LogFilters } from './logger';

export type Setter<T> = Dispatch<SetStateAction<T>>;

/** A tool's name, as its definition gives it (see toolDefinition.ts). */
export type ToolId = string;

export interface WorkspaceInputs {
  activeTool: ToolId;
  activeDoc: DocumentRecord | null;
  setActiveDoc: Setter<DocumentRecord | null>;
  triggerAddText: number;
  mergeQueue: DocumentRecord[];
  setMergeQueue: Setter<DocumentRecord[]>;
  setActiveTool: Setter<ToolId>;
  logs: LogEntry[];
  logFilters: LogFilters;
}

export interface OptionsInputs {
  activeTool: ToolId;
  activeDoc: DocumentRecord | null;
  onAddText: () => void;
  isDisabled: boolean;
  logs: LogEntry[];
  setLogs: Setter<LogEntry[]>;
  logFilters: LogFilters;
  setLogFilters: Setter<LogFilters>;
}
