import { Info, Settings } from 'lucide-react';
import { Fragment } from 'react';
import type { DocumentRecord } from '../platform/host';
import { documentInfoDateText } from './dates';
import { HeldStateProvider } from '../shared/heldState';
import { toolNamed } from './toolList';
import { type OptionsInputs } from '../shared/workspaceInputs';
import { GREYED, SMALL_CAPS_HEADING } from '../shared/designTokens';

function InfoRow({ label, value, fixedWidth }: { label: string; value: string; fixedWidth?: boolean }) {
  return (
    <div className="flex items-center justify-between gap-2 py-0.5 text-[12px]">
      <span className="text-slate-500">{label}</span>
      <span
        title={fixedWidth ? value : undefined}
        className={`truncate text-right font-medium text-slate-800 ${fixedWidth ? 'w-[130px]' : ''}`}
      >
        {value}
      </span>
    </div>
  );
}

function DocumentInfo({ doc }: { doc: DocumentRecord | null }) {
  return (
    <section data-testid="document-info" className="border-b border-panel-rule px-4 py-3">
      <h3 className={`${SMALL_CAPS_HEADING} mb-2 flex items-center gap-1.5`}>
        <Info size={13} strokeWidth={2} />
        Document Info
      </h3>
      <InfoRow label="Name:" value={doc ? doc.name : 'None'} fixedWidth />
      <InfoRow label="Size:" value={doc ? doc.size : '-'} />
      <InfoRow label="Date:" value={documentInfoDateText(doc?.date)} fixedWidth />
    </section>
  );
}

export function OptionsPanel(inputs: OptionsInputs) {
  const { activeTool, activeDoc, isDisabled } = inputs;
  return (
    <aside data-testid="options-panel" className="w-[288px] shrink-0 overflow-y-auto border-l border-chrome-edge bg-panel">
      <div data-testid="options-content" className={isDisabled ? GREYED : undefined}>
        <DocumentInfo doc={activeDoc} />
        <h3 data-testid="options-header" className={`${SMALL_CAPS_HEADING} flex items-center gap-1.5 px-4 pb-2 pt-3`}>
          <Settings size={13} strokeWidth={2} />
          {activeTool + ' Options'}
        </h3>
        <HeldStateProvider>
          <Fragment key={activeTool}>{toolNamed(activeTool)?.panel?.(inputs)}</Fragment>
        </HeldStateProvider>
      </div>
    </aside>
  );
}
