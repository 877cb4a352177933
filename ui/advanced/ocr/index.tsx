// The "OCR" tool as the sidebar, the workspace and the options column show it.
import { ScanText } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import { OcrOptions } from './OcrOptions';
import { OcrView } from './OcrView';

export const ocrTool: ToolDefinition = {
  id: 'OCR',
  group: 'Advanced',
  icon: ScanText,
  worksOnDocument: true,
  view: ({ activeDoc }) => <OcrView activeDoc={activeDoc} />,
  panel: () => <OcrOptions />,
};
