import { FileOutput } from 'lucide-react';
import { memo, useState } from 'react';
import type { DocumentRecord } from '../../platform/host';
import { loadFailedRefusal } from '../../shared/errors';
import { PDF_FILTERS } from '../../shared/fileRecords';
import { NoDocumentPrompt } from '../../shared/NoDocumentPrompt';
import { PagePickerFrame } from '../../shared/PagePickerFrame';
import { engineWorker } from '../../shared/engineWorker';
import { openPageSource } from '../../shared/pageSource';
import { oneAtATime } from '../../shared/runs';
import { askFolder, askPdfSavePath, hostSteps } from '../../shared/saving';
import { useBusEvent } from '../../shared/useBusEvent';
import { usePreparedWorker } from '../../shared/usePreparedWorker';
import { usePagePicker } from '../../shared/usePagePicker';
import { FOLDER_TITLE, runExtract, SAVE_TITLE } from './extractTool';
import type { ExtractEngines } from './engine';

const extractWorker = engineWorker<ExtractEngines>('extract');

// One guard for the window's life: an extraction left going by a tool switch
// still holds it, so the tool opened again cannot write beside it.
const startExtract = oneAtATime(runExtract, 'An extraction is already running; the new request was refused.');

const LOAD_TEXTS = { failureLog: 'Failed to load PDF for extract:', failureText: 'Failed to load document for extracting.' };

// Drawn again only when its document changes, not for every batch of lines the window's log takes while a run goes.
export const ExtractView = memo(function ExtractView({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const picker = usePagePicker(activeDoc, LOAD_TEXTS);
  const [running, setRunning] = useState(false);
  usePreparedWorker(extractWorker.prepare);

  useBusEvent('start-extract', (detail) => {
    if (!activeDoc) return;
    // After a failed load the opened document is the one before: its pages are not this document's.
    if (picker.loadError) return window.alert(loadFailedRefusal(picker.loadError));
    const shown = picker.shown;
    if (!picker.pdfDoc || shown?.path !== activeDoc.full_path) return;
    void startExtract({ doc: activeDoc, pageCount: picker.pageCount, shown: shown.version }, picker.selection, detail, {
      ...hostSteps(setRunning),
      confirm: async (message) => (await window.confirm(message)) === true,
      askSavePath: (name) => askPdfSavePath(SAVE_TITLE, name, PDF_FILTERS[0]),
      pickFolder: () => askFolder(FOLDER_TITLE),
      openPages: (bytes) => openPageSource(extractWorker, bytes),
    });
  });

  if (!activeDoc) return <NoDocumentPrompt icon={FileOutput} text="Select a document from the left sidebar to extract pages." />;
  return (
    <PagePickerFrame
      testId="extract-view"
      title="Extract Pages"
      description={`Select the pages you want to extract from ${activeDoc.name}.`}
      picker={picker}
      busy={picker.loading || running}
      busyStyle="overlay"
      busyText="Processing..."
      selectedLabel="Selected to Extract: "
    />
  );
});
