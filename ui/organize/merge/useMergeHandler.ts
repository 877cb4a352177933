// The workspace's hold on the merge: its busy flag and the `start-merge`
// listener, alive for as long as the workspace, whatever tool is active.
import { useHeldState } from '../../shared/heldState';
import type { WorkspaceInputs } from '../../shared/workspaceInputs';
import { useBusEvent } from '../../shared/useBusEvent';
import { mergeDocuments } from './mergeDocuments';

/** `isMerging`, held by the workspace. */
export const useMergeBusy = () => useHeldState('merge.isMerging', false);

export function useMergeHandler({ activeTool, mergeQueue, setMergeQueue, setActiveDoc, setActiveTool }: WorkspaceInputs): void {
  const [, setIsMerging] = useMergeBusy();
  // The listener reads the latest inputs on every event, so it always sees the current queue.
  useBusEvent('start-merge', (detail) => {
    void mergeDocuments(detail, { activeTool, mergeQueue, setMergeQueue, setActiveDoc, setActiveTool, setIsMerging });
  });
}
