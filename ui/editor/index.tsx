// The editor's face: the "Edit PDF" and "Search" tools, which show one viewer,
// and what other tools may ask of a document's edits.
import { FilePenLine, Search } from 'lucide-react';
import type { ReactNode } from 'react';
import type { ToolDefinition } from '../shared/toolDefinition';
import type { WorkspaceInputs } from '../shared/workspaceInputs';
import { DocumentViewer } from './DocumentViewer';
import { NoDocument } from './NoDocument';
import { EditPdfOptions } from './palette/EditPdfOptions';
import { SearchPanel } from './search';

export { hasShownEdits, hasUnsavedEdits } from './model/editStore';

const documentView = ({ activeDoc, triggerAddText }: WorkspaceInputs): ReactNode =>
  activeDoc ? <DocumentViewer file={activeDoc} triggerAddText={triggerAddText} /> : <NoDocument />;

// One key: switching between the two keeps the viewer mounted.
const VIEWER_KEY = 'document-viewer';

export const editPdfTool: ToolDefinition = {
  id: 'Edit PDF',
  group: 'Edit',
  icon: FilePenLine,
  worksOnDocument: true,
  view: documentView,
  viewKey: VIEWER_KEY,
  panel: ({ onAddText, isDisabled }) => <EditPdfOptions onAddText={onAddText} isDisabled={isDisabled} />,
};

export const searchTool: ToolDefinition = {
  id: 'Search',
  group: 'Advanced',
  icon: Search,
  worksOnDocument: true,
  view: documentView,
  viewKey: VIEWER_KEY,
  panel: ({ activeDoc }) => <SearchPanel activeDoc={activeDoc} />,
};
