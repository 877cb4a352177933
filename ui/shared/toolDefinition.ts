// What a tool's folder hands the shell from its index: the one definition the
// sidebar, the workspace and the options column are built from.
import type { LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import type { OptionsInputs, ToolId, WorkspaceInputs } from './workspaceInputs';

/** The sidebar's headed groups, greyed while nothing is imported. */
export type ToolGroupHeading = 'Edit' | 'Organize' | 'Security' | 'Advanced';

export interface ToolDefinition {
  /** Also the sidebar's caption and the start of the options heading. */
  id: ToolId;
  /** Null puts the tool in the sidebar's bottom block, usable with nothing imported. */
  group: ToolGroupHeading | null;
  icon: LucideIcon;
  view?: (inputs: WorkspaceInputs) => ReactNode;
  panel?: (inputs: OptionsInputs) => ReactNode;
  /** Tools with the same key share one mounted view across a switch. */
  viewKey?: string;
  /** The view works on the active document: a document that did not open gets no view of it. */
  worksOnDocument?: boolean;
  /** Runs in the workspace for the life of the window, whatever tool is active. */
  workspaceHook?: (inputs: WorkspaceInputs) => void;
}
