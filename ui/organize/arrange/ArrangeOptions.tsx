import { CheckCircle, FilePlus, FileText } from 'lucide-react';
import type { DocumentRecord } from '../../platform/host';
import { sendEvent } from '../../shared/events';
import { OptionSection, PanelBody } from '../../shared/toolControls';
import { PageGridStartButton } from '../../shared/PageGridStartButton';

const ADD_BUTTON =
  'flex h-9 w-full items-center gap-2 rounded border border-line-strong bg-white px-3 text-[13px] font-medium text-slate-700 hover:bg-slate-50';

export function ArrangeOptions({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  return (
    <PanelBody testId="arrange-options">
      <OptionSection title="Add Pages">
        <button type="button" className={ADD_BUTTON} onClick={() => sendEvent('arrange-add-blank')}>
          <FileText size={15} className="text-brand" />
          Insert Blank Page
        </button>
        <button type="button" className={ADD_BUTTON} onClick={() => sendEvent('arrange-add-pdf')}>
          <FilePlus size={15} className="text-brand" />
          Insert from PDF...
        </button>
      </OptionSection>

      <OptionSection title="Page Actions">
        <div className="space-y-1.5 text-[12px] leading-snug text-slate-600">
          <p>Drag and drop pages in the center workspace to reorder them.</p>
          <p>Select multiple pages to rotate or delete them.</p>
        </div>
      </OptionSection>

      <PageGridStartButton icon={CheckCircle} disabled={!activeDoc} onClick={() => sendEvent('arrange-save')}>
        Apply Changes
      </PageGridStartButton>
    </PanelBody>
  );
}
