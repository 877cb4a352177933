import { Scissors } from 'lucide-react';
import { memo, useState } from 'react';
import type { DocumentRecord } from '../../platform/host';
import { loadFailedRefusal } from '../../shared/errors';
import { folderExists } from '../../shared/folders';
import { NoDocumentPrompt } from '../../shared/NoDocumentPrompt';
import { PagePickerFrame } from '../../shared/PagePickerFrame';
import { askFolder, hostSteps } from '../../shared/saving';
import { openPageSourceInWorker, preparePageSourceWorker } from '../../shared/pageSource';
import { oneAtATime } from '../../shared/runs';
import { useBusEvent } from '../../shared/useBusEvent';
import { usePreparedWorker } from '../../shared/usePreparedWorker';
import { usePagePicker } from '../../shared/usePagePicker';
import { FOLDER_TITLE, runSplit } from './splitTool';

// One guard for the window's life: a split left going by a tool switch still
// holds it, so the tool opened again cannot write beside it.
const startSplit = oneAtATime(runSplit, 'A split is already running; the new request was refused.');

const LOAD_TEXTS = { failureLog: 'Failed to load PDF for split:', failureText: 'Failed to load document for splitting.' };

// Drawn again only when its document changes, not for every batch of lines the window's log takes while a run goes.
export const SplitView = memo(function SplitView({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const picker = usePagePicker(activeDoc, LOAD_TEXTS);
  const [running, setRunning] = useState(false);
  usePreparedWorker(preparePageSourceWorker);

  useBusEvent('start-split', (config) => {
    if (!activeDoc) return;
    // After a failed load the opened document is the one before: its pages are not this document's.
    if (picker.loadError) return window.alert(loadFailedRefusal(picker.loadError));
    const shown = picker.shown;
    if (!picker.pdfDoc || shown?.path !== activeDoc.full_path) return;
    void startSplit({ doc: activeDoc, pageCount: picker.pageCount, selection: picker.selection, shown: shown.version }, config, {
      ...hostSteps(setRunning),
      pickFolder: () => askFolder(FOLDER_TITLE),
      folderExists,
      openPages: openPageSourceInWorker,
    });
  });

  if (!activeDoc) return <NoDocumentPrompt icon={Scissors} text="Select a document from the left sidebar to split it." />;
  return (
    <PagePickerFrame
      testId="split-view"
      title="Split Document"
      description={`Select the pages you want to split or extract from ${activeDoc.name}.`}
      picker={picker}
      busy={picker.loading || running}
      busyStyle="replace"
      busyText="Loading pages..."
      selectedLabel="Selected Pages: "
    />
  );
});
