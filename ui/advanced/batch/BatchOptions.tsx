import { Image as ImageIcon, Layers, Play, Type } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { openDialog } from '../../platform/host';
import { imageFileName } from '../../security/watermark';
import { BusyStartButton, ChoiceCard, choiceTint, LabelledField, OptionSection, PanelBody } from '../../shared/toolControls';
import { initialBatchConfig, type BatchAction, type BatchConfig } from './batchEngine';

const ACTIONS: Array<{ action: BatchAction; label: string }> = [
  { action: 'Watermark', label: 'Add Watermark' },
  { action: 'Encrypt', label: 'Encrypt with Password' },
  { action: 'Compress', label: 'Compress PDF' },
  { action: 'Render', label: 'Render to Images (PNG)' },
];

const QUALITIES = [
  { value: 'High', title: 'Light Compression', text: 'High quality, slightly smaller' },
  { value: 'Medium', title: 'Balanced Compression', text: 'Good quality, smaller file' },
];

const RESOLUTIONS: Array<{ dpi: BatchConfig['renderDpi']; label: string }> = [
  { dpi: 72, label: '72 (Web)' },
  { dpi: 300, label: '300 (Print)' },
];

export const IMAGE_FILTER = [{ name: 'Image', extensions: ['png', 'jpg', 'jpeg'] }];

const Note = ({ children }: { children: ReactNode }) => <p className="text-[11px] leading-snug text-slate-500">{children}</p>;

export function BatchOptions({ onStartBatch, isProcessing }: { onStartBatch: (config: BatchConfig) => void; isProcessing: boolean }) {
  const [config, setConfig] = useState<BatchConfig>(initialBatchConfig);
  const set = (changes: Partial<BatchConfig>) => setConfig((currentConfig) => ({ ...currentConfig, ...changes }));

  async function browseImage() {
    const picked = await openDialog({ multiple: false, filters: IMAGE_FILTER });
    if (typeof picked === 'string') set({ watermarkImagePath: picked });
  }

  const sections: Record<BatchAction, ReactNode> = {
    Watermark: (
      <OptionSection spacing={2.5} title="Watermark Settings">
        <div data-testid="batch-watermark-type" className="flex overflow-hidden rounded border border-line-strong">
          {(['Text', 'Image'] as const).map((type) => (
            <button
              key={type}
              type="button"
              aria-pressed={config.watermarkType === type}
              onClick={() => set({ watermarkType: type })}
              className={`flex h-8 flex-1 items-center justify-center gap-1.5 text-[13px] font-medium first:border-r first:border-line-strong ${
                config.watermarkType === type ? 'bg-line text-slate-900' : 'bg-white text-slate-600 hover:bg-surface'
              }`}
            >
              {type === 'Text' ? <Type size={14} /> : <ImageIcon size={14} />}
              {type}
            </button>
          ))}
        </div>
        {config.watermarkType === 'Text' ? (
          <>
            <LabelledField label="Watermark Text" placeholder="Enter text..." value={config.watermarkText} onChange={(watermarkText) => set({ watermarkText })} />
            <label className="flex items-center justify-between">
              <span className="text-[12px] font-medium text-slate-700">Text Color</span>
              <input
                type="color"
                data-testid="batch-color"
                value={config.watermarkColor}
                onChange={(event) => set({ watermarkColor: event.target.value })}
                className="h-8 w-12 cursor-pointer rounded border border-line-strong bg-white p-0.5"
              />
            </label>
          </>
        ) : (
          <div>
            <span className="mb-1 block text-[12px] font-medium text-slate-700">Image File</span>
            <div className="flex gap-2">
              <input
                type="text"
                readOnly
                data-testid="batch-image-name"
                value={imageFileName(config.watermarkImagePath)}
                placeholder="Select an image..."
                className="h-8 min-w-0 flex-1 rounded border border-line-strong bg-surface px-2.5 text-[13px] text-slate-800 outline-none placeholder:text-slate-400"
              />
              <button
                type="button"
                onClick={() => void browseImage()}
                className="h-8 shrink-0 rounded border border-line-strong bg-white px-3 text-[13px] font-medium text-slate-700 hover:bg-surface"
              >
                Browse
              </button>
            </div>
          </div>
        )}
      </OptionSection>
    ),
    Encrypt: (
      <OptionSection spacing={2.5} title="Encryption Settings">
        <LabelledField type="password" label="User Password" placeholder="Required to open PDF" value={config.encryptPassword} onChange={(encryptPassword) => set({ encryptPassword })} />
        <LabelledField
          type="password"
          label="Owner Password (Optional)"
          placeholder="Required to change permissions"
          value={config.encryptOwnerPassword}
          onChange={(encryptOwnerPassword) => set({ encryptOwnerPassword })}
        />
        <Note>These passwords will be applied to all selected PDF files.</Note>
      </OptionSection>
    ),
    Compress: (
      <OptionSection spacing={2.5} title="Compression Settings">
        {QUALITIES.map(({ value, title, text }) => (
          <ChoiceCard
            key={value}
            title={title}
            text={text}
            chosen={config.compressQuality === value}
            onChoose={() => set({ compressQuality: value })}
            radio={{ name: 'compressQualityBatch', value, look: 'tinted' }}
          />
        ))}
      </OptionSection>
    ),
    Render: (
      <OptionSection spacing={2.5} title="Render Settings">
        <span className="block text-[12px] font-medium text-slate-700">Resolution (DPI)</span>
        <div className="flex gap-2">
          {RESOLUTIONS.map(({ dpi, label }) => (
            <button
              key={dpi}
              type="button"
              aria-pressed={config.renderDpi === dpi}
              onClick={() => set({ renderDpi: dpi })}
              className={`h-8 flex-1 rounded border text-[13px] font-medium ${choiceTint(config.renderDpi === dpi)}`}
            >
              {label}
            </button>
          ))}
        </div>
        <Note>All pages of the selected PDFs will be extracted as PNG images.</Note>
      </OptionSection>
    ),
  };

  return (
    <PanelBody testId="batch-options">
      <h3 className="flex items-center gap-2 text-[14px] font-semibold text-slate-800">
        <Layers size={16} className="text-brand" />
        Batch Actions
      </h3>
      <OptionSection spacing={2.5} title="Target Operation">
        <div data-testid="batch-actions" className="space-y-1.5">
          {ACTIONS.map(({ action, label }) => (
            <button
              key={action}
              type="button"
              data-action={action}
              aria-pressed={config.action === action}
              onClick={() => set({ action })}
              className={`flex h-9 w-full items-center rounded border px-3 text-left text-[13px] font-medium ${choiceTint(config.action === action)}`}
            >
              {label}
            </button>
          ))}
        </div>
      </OptionSection>
      {sections[config.action]}
      <BusyStartButton busy={isProcessing} icon={Play} label={`Start Batch ${config.action}`} busyLabel="Processing..." onStart={() => onStartBatch(config)} />
    </PanelBody>
  );
}
