import { Scissors } from 'lucide-react';
import { useState } from 'react';
import type { DocumentRecord } from '../../platform/host';
import { sendEvent } from '../../shared/events';
import { CARD_BOX, ChoiceCard, OptionSection, PanelBody } from '../../shared/toolControls';
import { PageGridStartButton } from '../../shared/PageGridStartButton';
import { everyNFromText, initialSplitConfig, type SplitConfig, type SplitMode } from './splitTool';

const FIELD =
  'h-8 rounded border border-line-strong bg-white px-2.5 text-[13px] text-slate-800 outline-none placeholder:text-slate-400 focus:border-brand disabled:bg-slate-100 disabled:text-slate-400';

// One of the three methods, a radio line inside its box.
function MethodChoice(props: { mode: SplitMode; chosen: SplitMode; onChoose: (mode: SplitMode) => void; title: string }) {
  return (
    <ChoiceCard
      title={props.title}
      chosen={props.chosen === props.mode}
      onChoose={() => props.onChoose(props.mode)}
      radio={{ name: 'split_mode', value: props.mode, look: 'line' }}
    />
  );
}

export function SplitOptions({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [config, setConfig] = useState<SplitConfig>(initialSplitConfig);
  const set = (changes: Partial<SplitConfig>) => setConfig((current) => ({ ...current, ...changes }));
  const choose = (mode: SplitMode) => set({ mode });

  return (
    <PanelBody testId="split-options">
      <OptionSection title="Split Method">
        <div className={`space-y-1.5 ${CARD_BOX}`}>
          <MethodChoice mode="range" chosen={config.mode} onChoose={choose} title="Split by Range (or Selection)" />
          <p className="pl-5.5 text-[11px] text-slate-500">Uses left screen selection if empty</p>
          <input
            type="text"
            aria-label="Page ranges"
            placeholder="e.g. 1-5, 8, 11-13"
            value={config.rangeInput}
            disabled={config.mode !== 'range'}
            onChange={(event) => set({ rangeInput: event.target.value })}
            className={`${FIELD} ml-5.5 w-[calc(100%-1.375rem)]`}
          />
        </div>
        <div className={CARD_BOX}>
          <MethodChoice mode="extract_all" chosen={config.mode} onChoose={choose} title="Extract all pages as single files" />
        </div>
        <div className={`flex items-center gap-2 ${CARD_BOX} text-[13px] text-slate-700`}>
          <MethodChoice mode="every_n" chosen={config.mode} onChoose={choose} title="Split every" />
          <input
            type="number"
            aria-label="Pages per file"
            min={1}
            value={config.everyN}
            disabled={config.mode !== 'every_n'}
            onChange={(event) => set({ everyN: everyNFromText(event.target.value) })}
            className={`${FIELD} w-16`}
          />
          pages
        </div>
      </OptionSection>

      <OptionSection title="Output Naming">
        <label className="block">
          <span className="mb-1 block text-[12px] font-medium text-slate-700">Filename Pattern:</span>
          <input
            type="text"
            value={config.filenamePattern}
            onChange={(event) => set({ filenamePattern: event.target.value })}
            className={`${FIELD} w-full`}
          />
        </label>
      </OptionSection>

      <PageGridStartButton icon={Scissors} disabled={!activeDoc} onClick={() => sendEvent('start-split', { ...config })}>
        Start Split
      </PageGridStartButton>
    </PanelBody>
  );
}
