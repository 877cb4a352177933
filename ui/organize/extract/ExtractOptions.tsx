import { FileOutput } from 'lucide-react';
import { useState } from 'react';
import type { DocumentRecord } from '../../platform/host';
import { sendEvent } from '../../shared/events';
import { ChoiceCard, LABEL_BOX, OptionSection, PanelBody } from '../../shared/toolControls';
import { PageGridStartButton } from '../../shared/PageGridStartButton';
import { initialExtractConfig, type ExtractConfig, type ExtractMode } from './extractTool';

const MODES: Array<{ mode: ExtractMode; caption: string; hint: string }> = [
  { mode: 'single', caption: 'Extract to single PDF', hint: 'Combines selected pages into one file' },
  { mode: 'separate', caption: 'Extract as separate PDFs', hint: 'Creates a new file for each page' },
];

export function ExtractOptions({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [config, setConfig] = useState<ExtractConfig>(initialExtractConfig);

  return (
    <PanelBody testId="extract-options">
      <OptionSection title="Output Mode">
        {MODES.map(({ mode, caption, hint }) => (
          <ChoiceCard
            key={mode}
            title={caption}
            text={hint}
            chosen={config.mode === mode}
            onChoose={() => setConfig((current) => ({ ...current, mode }))}
            radio={{ name: 'extract_mode', value: mode, look: 'plain' }}
          />
        ))}
      </OptionSection>

      <OptionSection title="Options">
        <label className={LABEL_BOX}>
          <input
            type="checkbox"
            checked={config.deleteAfter}
            onChange={(event) => setConfig((current) => ({ ...current, deleteAfter: event.target.checked }))}
            className="mt-0.5 h-3.5 w-3.5 accent-brand"
          />
          Delete pages after extracting (Modify Original)
        </label>
        <label title="Coming soon" className={`${LABEL_BOX} cursor-not-allowed opacity-50`}>
          <input type="checkbox" disabled checked={false} readOnly className="mt-0.5 h-3.5 w-3.5" />
          Keep original bookmarks
        </label>
      </OptionSection>

      <PageGridStartButton icon={FileOutput} disabled={!activeDoc} onClick={() => sendEvent('start-extract', { ...config })}>
        Extract Pages
      </PageGridStartButton>
    </PanelBody>
  );
}
