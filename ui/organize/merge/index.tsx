// The "Merge" tool as the workspace and the options column mount it.
import type { WorkspaceInputs } from '../../shared/workspaceInputs';
import { MergeView } from './MergeView';
import { useMergeBusy } from './useMergeHandler';

export { MergeOptions } from './MergeOptions';
export { useMergeHandler } from './useMergeHandler';

/** The view with the workspace's busy flag. */
export function MergeWorkspaceView({ mergeQueue, setMergeQueue }: Pick<WorkspaceInputs, 'mergeQueue' | 'setMergeQueue'>) {
  const [isMerging] = useMergeBusy();
  return <MergeView mergeQueue={mergeQueue} setMergeQueue={setMergeQueue} isMerging={isMerging} />;
}
