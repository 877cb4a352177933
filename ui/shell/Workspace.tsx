import { Fragment } from 'react';
import { HeldStateProvider } from '../shared/heldState';
import { useOpenFailed } from '../shared/openStates';
import { DocumentFailed } from './DocumentFailed';
import { toolNamed, WORKSPACE_HOOKS } from './toolList';
import { type WorkspaceInputs } from '../shared/workspaceInputs';

function ActiveView(inputs: WorkspaceInputs) {
  for (const useHook of WORKSPACE_HOOKS) useHook(inputs);
  const tool = toolNamed(inputs.activeTool);
  const failed = useOpenFailed(inputs.activeDoc);
  if (failed && tool?.worksOnDocument && inputs.activeDoc) return <DocumentFailed doc={inputs.activeDoc} />;
  // A new key unmounts the old tool's view; "Edit PDF" and "Search" share theirs.
  return <Fragment key={tool?.viewKey ?? inputs.activeTool}>{tool?.view?.(inputs)}</Fragment>;
}

export function Workspace(inputs: WorkspaceInputs) {
  return (
    <main data-testid="workspace" className="relative min-w-0 flex-1 overflow-auto bg-surface-dim">
      <HeldStateProvider>
        <ActiveView {...inputs} />
      </HeldStateProvider>
    </main>
  );
}
