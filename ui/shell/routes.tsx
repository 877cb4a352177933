// What the workspace and the options column mount for each tool. A tool plugs
// in by filling its line; an empty slot renders nothing.
import type { ReactNode } from 'react';
import type { OptionsInputs, WorkspaceInputs } from '../shared/workspaceInputs';
import { ProductInfoOptions, ProductInfoView } from './help/ProductInfo';
import { LogsOptions } from './logs/LogsOptions';
import { LogsView } from './logs/LogsView';
import { MergeOptions, MergeWorkspaceView, useMergeHandler } from '../organize/merge';
import { DocumentViewer } from '../editor/DocumentViewer';
import { EditPdfOptions } from '../editor/palette/EditPdfOptions';
import { SearchPanel } from '../editor/search';
import { NoDocument } from './NoDocument';
import type { ToolId } from '../shared/toolIds';
import { SplitOptions, SplitView } from '../organize/split';
import { ArrangeOptions, ArrangeView } from '../organize/arrange';
import { ExtractOptions, ExtractView } from '../organize/extract';
import { EncryptOptions } from '../security/encrypt/EncryptOptions';
import { EncryptView } from '../security/encrypt/EncryptView';
import { RedactOptions } from '../security/redact/RedactOptions';
import { RedactView } from '../security/redact/RedactView';
import { MetadataOptions } from '../security/metadata/MetadataOptions';
import { MetadataView } from '../security/metadata/MetadataView';
import { WatermarkOptions } from '../security/watermark/WatermarkOptions';
import { WatermarkView } from '../security/watermark/WatermarkView';
import { OcrOptions, OcrView } from '../advanced/ocr';
import { RenderOptions, RenderView } from '../advanced/rendering';
import { CompressOptions, CompressView } from '../advanced/compress';
import { BatchOptions, BatchView } from '../advanced/batch';
import { BatchPanelHost } from './BatchPanelHost';

export interface ToolRoute {
  view?: (inputs: WorkspaceInputs) => ReactNode;
  panel?: (inputs: OptionsInputs) => ReactNode;
  /** Tools with the same key share one mounted view across a switch. */
  viewKey?: string;
  /** The view works on the active document: a document that did not open gets no view of it. */
  worksOnDocument?: boolean;
}

// "Edit PDF" and "Search" show one viewer.
const documentView = ({ activeDoc, triggerAddText }: WorkspaceInputs): ReactNode =>
  activeDoc ? <DocumentViewer file={activeDoc} triggerAddText={triggerAddText} /> : <NoDocument />;

export const TOOL_ROUTES: Record<ToolId, ToolRoute> = {
  'Edit PDF': {
    worksOnDocument: true,
    view: documentView,
    viewKey: 'document-viewer',
    panel: ({ onAddText, isDisabled }) => <EditPdfOptions onAddText={onAddText} isDisabled={isDisabled} />,
  },
  Merge: {
    view: ({ mergeQueue, setMergeQueue }) => <MergeWorkspaceView mergeQueue={mergeQueue} setMergeQueue={setMergeQueue} />,
    panel: () => <MergeOptions />,
  },
  Split: { worksOnDocument: true, view: ({ activeDoc }) => <SplitView activeDoc={activeDoc} />, panel: ({ activeDoc }) => <SplitOptions activeDoc={activeDoc} /> },
  'Arrange Pages': { worksOnDocument: true, view: ({ activeDoc }) => <ArrangeView activeDoc={activeDoc} />, panel: ({ activeDoc }) => <ArrangeOptions activeDoc={activeDoc} /> },
  'Extract Pages': { worksOnDocument: true, view: ({ activeDoc }) => <ExtractView activeDoc={activeDoc} />, panel: ({ activeDoc }) => <ExtractOptions activeDoc={activeDoc} /> },
  Watermark: { worksOnDocument: true, view: ({ activeDoc }) => <WatermarkView activeDoc={activeDoc} />, panel: () => <WatermarkOptions /> },
  Metadata: { worksOnDocument: true, view: ({ activeDoc }) => <MetadataView activeDoc={activeDoc} />, panel: () => <MetadataOptions /> },
  Encrypt: { worksOnDocument: true, view: ({ activeDoc }) => <EncryptView activeDoc={activeDoc} />, panel: () => <EncryptOptions /> },
  Redact: { worksOnDocument: true, view: ({ activeDoc }) => <RedactView activeDoc={activeDoc} />, panel: () => <RedactOptions /> },
  OCR: { worksOnDocument: true, view: ({ activeDoc }) => <OcrView activeDoc={activeDoc} />, panel: () => <OcrOptions /> },
  'Batch Process': {
    worksOnDocument: true,
    view: ({ activeDoc }) => <BatchView activeDoc={activeDoc} />,
    panel: () => <BatchPanelHost render={(inputs) => <BatchOptions {...inputs} />} />,
  },
  Compress: { worksOnDocument: true, view: ({ activeDoc }) => <CompressView activeDoc={activeDoc} />, panel: () => <CompressOptions /> },
  Rendering: { worksOnDocument: true, view: ({ activeDoc }) => <RenderView activeDoc={activeDoc} />, panel: ({ activeDoc }) => <RenderOptions activeDoc={activeDoc} /> },
  Search: { worksOnDocument: true, view: documentView, viewKey: 'document-viewer', panel: ({ activeDoc }) => <SearchPanel activeDoc={activeDoc} /> },
  'Product Info': { view: () => <ProductInfoView />, panel: () => <ProductInfoOptions /> },
  Logs: {
    view: ({ logs, logFilters }) => <LogsView logs={logs} logFilters={logFilters} />,
    panel: ({ logs, setLogs, logFilters, setLogFilters }) => (
      <LogsOptions logs={logs} setLogs={setLogs} logFilters={logFilters} setLogFilters={setLogFilters} />
    ),
  },
};

/**
 * Hooks the workspace runs for the life of the window, whatever tool is active
 * (the merge handler hears `start-merge` this way). Fixed at build time.
 */
export const WORKSPACE_HOOKS: Array<(inputs: WorkspaceInputs) => void> = [useMergeHandler];
