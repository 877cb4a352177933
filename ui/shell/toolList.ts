// Every tool, in sidebar order; each tool's folder holds its definition in its
// index. The sidebar, the workspace and the options column are built from this list.
import { batchTool } from '../advanced/batch';
import { compressTool } from '../advanced/compress';
import { ocrTool } from '../advanced/ocr';
import { renderingTool } from '../advanced/rendering';
import { editPdfTool, searchTool } from '../editor';
import { arrangeTool } from '../organize/arrange';
import { extractTool } from '../organize/extract';
import { mergeTool } from '../organize/merge';
import { splitTool } from '../organize/split';
import { encryptTool } from '../security/encrypt';
import { metadataTool } from '../security/metadata';
import { redactTool } from '../security/redact';
import { watermarkTool } from '../security/watermark';
import type { ToolDefinition, ToolGroupHeading } from '../shared/toolDefinition';
import type { ToolId, WorkspaceInputs } from '../shared/workspaceInputs';
import { productInfoTool } from './help';
import { logsTool } from './logs';

export const TOOLS: readonly ToolDefinition[] = [
  editPdfTool,
  mergeTool,
  splitTool,
  arrangeTool,
  extractTool,
  watermarkTool,
  metadataTool,
  encryptTool,
  redactTool,
  ocrTool,
  batchTool,
  compressTool,
  renderingTool,
  searchTool,
  productInfoTool,
  logsTool,
];

/** The tool the window opens on. */
export const INITIAL_TOOL: ToolId = TOOLS[0].id;

const BY_ID = new Map(TOOLS.map((tool) => [tool.id, tool]));

export const toolNamed = (id: ToolId): ToolDefinition | undefined => BY_ID.get(id);

export interface ToolGroup {
  heading: ToolGroupHeading;
  tools: ToolDefinition[];
}

/** The headed groups, in the order their first tool stands in. */
export const TOOL_GROUPS: ToolGroup[] = TOOLS.reduce<ToolGroup[]>((groups, tool) => {
  if (tool.group === null) return groups;
  const group = groups.find(({ heading }) => heading === tool.group);
  if (group) group.tools.push(tool);
  else groups.push({ heading: tool.group, tools: [tool] });
  return groups;
}, []);

/** The bottom block: always usable. */
export const BOTTOM_TOOLS: ToolDefinition[] = TOOLS.filter((tool) => tool.group === null);

/** Hooks the workspace runs for the life of the window. Fixed at build time. */
export const WORKSPACE_HOOKS: Array<(inputs: WorkspaceInputs) => void> = TOOLS.flatMap((tool) => (tool.workspaceHook ? [tool.workspaceHook] : []));
