import { Fragment } from 'react';
import { HeldStateProvider } from '../shared/heldState';
import { useOpenFailed } from '../shared/openStates';
import { DocumentFailed } from './DocumentFailed';
import { TOOL_ROUTES, WORKSPACE_HOOKS } from './routes';
import { type WorkspaceInputs } from '../shared/workspaceInputs';

function ActiveView(inputs: WorkspaceInputs) {
  for (const useHook of WORKSPACE_HOOKS) useHook(inputs);
  const route = TOOL_ROUTES[inputs.activeTool];
  const failed = useOpenFailed(inputs.activeDoc);
  if (failed && route.worksOnDocument && inputs.activeDoc) return <DocumentFailed doc={inputs.activeDoc} />;
  // A new key unmounts the old tool's view; "Edit PDF" and "Search" share theirs.
  return <Fragment key={route.viewKey ?? inputs.activeTool}>{route.view?.(inputs)}</Fragment>;
}

export function Workspace(inputs: WorkspaceInputs) {
  return (
    <main data-testid="workspace" className="relative min-w-0 flex-1 overflow-auto bg-[#f4f4f5]">
      <HeldStateProvider>
        <ActiveView {...inputs} />
      </HeldStateProvider>
    </main>
  );
}
