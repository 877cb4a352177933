// The "Merge" tool as the sidebar, the workspace and the options column show it.
import { Merge } from 'lucide-react';
import type { ToolDefinition } from '../../shared/toolDefinition';
import type { WorkspaceInputs } from '../../shared/workspaceInputs';
import { MergeOptions } from './MergeOptions';
import { MergeView } from './MergeView';
import { useMergeBusy, useMergeHandler } from './useMergeHandler';

/** The view with the workspace's busy flag. */
function MergeWorkspaceView({ mergeQueue, setMergeQueue }: Pick<WorkspaceInputs, 'mergeQueue' | 'setMergeQueue'>) {
  const [isMerging] = useMergeBusy();
  return <MergeView mergeQueue={mergeQueue} setMergeQueue={setMergeQueue} isMerging={isMerging} />;
}

export const mergeTool: ToolDefinition = {
  id: 'Merge',
  group: 'Organize',
  icon: Merge,
  view: ({ mergeQueue, setMergeQueue }) => <MergeWorkspaceView mergeQueue={mergeQueue} setMergeQueue={setMergeQueue} />,
  panel: () => <MergeOptions />,
  // Hears `start-merge` whatever tool is active.
  workspaceHook: useMergeHandler,
};
