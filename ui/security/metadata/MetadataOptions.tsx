import { RotateCcw, Save, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { sendEvent } from '../../shared/events';
import { StartButton } from '../../shared/StartButton';
import { OptionSection, PanelBody } from '../../shared/toolControls';
import { initialMetadataConfig, type MetadataConfig } from './metadataEngine';

const CHECKS: Array<{ key: keyof MetadataConfig; label: string; hint: string }> = [
  { key: 'updateModificationDate', label: 'Update Modification Date', hint: 'Set current time on save' },
  { key: 'removeXmpData', label: 'Remove XMP Data', hint: 'Strip extended XML metadata' },
];

const QUICK_ACTION = 'flex h-9 w-full items-center gap-2 rounded border border-line-strong bg-white px-3 text-[13px] text-slate-700';

export function MetadataOptions() {
  const [config, setConfig] = useState<MetadataConfig>(initialMetadataConfig);

  return (
    <PanelBody testId="metadata-options">
      <OptionSection title="Quick Actions">
        <button
          type="button"
          onClick={() => sendEvent('request-clear-metadata')}
          className={`${QUICK_ACTION} hover:border-red-300 hover:bg-red-50 hover:text-red-600`}
        >
          <Trash2 size={15} />
          Clear All Metadata
        </button>
        <button type="button" onClick={() => sendEvent('request-reset-metadata')} className={`${QUICK_ACTION} hover:bg-surface`}>
          <RotateCcw size={15} />
          Reset to Original
        </button>
      </OptionSection>

      <OptionSection title="Advanced Options">
        {CHECKS.map(({ key, label, hint }) => (
          <label key={key} data-option={key} className="flex cursor-pointer items-start gap-2.5 rounded border border-line bg-white px-3 py-2">
            <input
              type="checkbox"
              checked={config[key]}
              onChange={() => setConfig((current) => ({ ...current, [key]: !current[key] }))}
              className="mt-0.5 h-4 w-4 accent-brand"
            />
            <span>
              <span className="block text-[13px] font-medium text-slate-700">{label}</span>
              <span className="block text-[11px] text-slate-500">{hint}</span>
            </span>
          </label>
        ))}
      </OptionSection>

      <StartButton icon={Save} label="Save Metadata" onClick={() => sendEvent('start-save-metadata', config)} />
    </PanelBody>
  );
}
