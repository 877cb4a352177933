import { useCallback, useEffect, useMemo, useState, type SetStateAction } from 'react';
import { Toaster, toast } from 'sonner';
import { currentWindowLabel } from '../platform/core';
import type { DocumentRecord } from '../platform/host';
import { useBusEvent } from '../shared/useBusEvent';
import { ALL_LEVELS, appLogger, type LogEntry, type LogFilters } from '../shared/logger';
import { ExportDialog } from '../advanced/export';
import { hasShownEdits } from '../editor';
import { ExitDialog, HelpDialog } from './help';
import { ImportDialog } from './ImportDialog';
import { importLaunchFiles } from './importRecords';
import { useOpenFailed } from '../shared/openStates';
import { OptionsPanel } from './OptionsPanel';
import { PasswordDialog } from './PasswordDialog';
import { TitleBar } from './TitleBar';
import { ToolSidebar } from './ToolSidebar';
import { INITIAL_TOOL } from './toolList';
import type { ToolId } from '../shared/workspaceInputs';
import { Workspace } from './Workspace';
import { entryBatches } from './logs';

export const STARTUP_LINE = 'Application initialized successfully. Backend engine: PDFium v98.';

export function App() {
  const [activeTool, setActiveTool] = useState<ToolId>(INITIAL_TOOL);
  const [triggerAddText, setTriggerAddText] = useState(0);
  const [importedDocs, setImportedDocs] = useState<DocumentRecord[]>([]);
  const [activeDoc, setActiveDoc] = useState<DocumentRecord | null>(null);
  const [lockedQueue, setLockedQueue] = useState<DocumentRecord[]>([]);
  const [logs, setLogs] = useState<LogEntry[]>([]);
  const [logFilters, setLogFilters] = useState<LogFilters>(ALL_LEVELS);
  const [importOpen, setImportOpen] = useState(false);
  const [exportOpen, setExportOpen] = useState(false);
  const [helpOpen, setHelpOpen] = useState(false);
  const [exitOpen, setExitOpen] = useState(false);

  // Mount order matters: the log listener first, so the start-up line is the first entry.
  const logBatches = useMemo(() => entryBatches<LogEntry>((entries) => setLogs((current) => [...current, ...entries])), []);
  useBusEvent('app-log', (entry) => logBatches.add(entry), 'window');
  // Clearing the list clears what waits to join it too.
  const replaceLogs = useCallback(
    (next: SetStateAction<LogEntry[]>) => {
      logBatches.drop();
      setLogs(next);
    },
    [logBatches],
  );
  useEffect(() => {
    appLogger.info(STARTUP_LINE);
    // Marks the page as started for whoever drives it (the end-to-end tests wait on it).
    document.documentElement.dataset.window = currentWindowLabel();
  }, []);
  // Files the program was started with (a file manager's "Open with") come in as an import.
  useEffect(() => void importLaunchFiles({ setImportedDocs, setLockedQueue }), []);
  useBusEvent('open-global-search', () => setActiveTool('Search'));
  useBusEvent('app-notification', (notice) => {
    if (notice.type === 'error') toast.error(notice.message);
    else toast.success(notice.message);
  });

  // A document that did not open counts as none for the tools' options.
  const activeFailed = useOpenFailed(activeDoc);

  const onAddText = useCallback(() => setTriggerAddText((count) => count + 1), []);

  const onUnlocked = useCallback((record: DocumentRecord) => {
    setImportedDocs((docs) => [...docs, { ...record, is_locked: false }]);
    setLockedQueue((queue) => queue.filter((queued) => queued.full_path !== record.full_path));
  }, []);
  const onSkip = useCallback(() => setLockedQueue((queue) => queue.slice(1)), []);

  return (
    <div data-testid="app-root" className="flex h-screen w-screen flex-col overflow-hidden bg-chrome">
      <TitleBar
        onOpenImport={() => setImportOpen(true)}
        onOpenExport={() => setExportOpen(true)}
        onOpenHelp={() => setHelpOpen(true)}
        onOpenClose={() => setExitOpen(true)}
      />
      <div className="flex min-h-0 flex-1">
        <ToolSidebar
          activeTool={activeTool}
          setActiveTool={setActiveTool}
          importedDocs={importedDocs}
          activeDoc={activeDoc}
          setActiveDoc={setActiveDoc}
        />
        <Workspace
          activeTool={activeTool}
          activeDoc={activeDoc}
          setActiveDoc={setActiveDoc}
          triggerAddText={triggerAddText}
          mergeQueue={importedDocs}
          setMergeQueue={setImportedDocs}
          setActiveTool={setActiveTool}
          logs={logs}
          logFilters={logFilters}
        />
        <OptionsPanel
          activeTool={activeTool}
          activeDoc={activeDoc}
          onAddText={onAddText}
          isDisabled={activeDoc === null || activeFailed}
          logs={logs}
          setLogs={replaceLogs}
          logFilters={logFilters}
          setLogFilters={setLogFilters}
        />
      </div>

      {/* Overlays, later ones above earlier ones. */}
      {importOpen && (
        <ImportDialog
          onClose={() => setImportOpen(false)}
          importedDocs={importedDocs}
          setImportedDocs={setImportedDocs}
          setLockedQueue={setLockedQueue}
        />
      )}
      {/* The export copies the file as stored: it is told which documents have edits, to say they stay out. */}
      {exportOpen && <ExportDialog onClose={() => setExportOpen(false)} activeDoc={activeDoc} hasEdits={hasShownEdits} />}
      {helpOpen && <HelpDialog onClose={() => setHelpOpen(false)} />}
      {exitOpen && <ExitDialog onCancel={() => setExitOpen(false)} />}
      {/* Not keyed by file: the next queued file keeps what was typed. */}
      {lockedQueue.length > 0 && <PasswordDialog file={lockedQueue[0]} onSuccess={onUnlocked} onCancel={onSkip} />}

      {/* Centred over the workspace: the options column keeps its buttons clear. */}
      <Toaster position="bottom-center" richColors expand duration={4000} />
    </div>
  );
}
