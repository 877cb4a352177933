import { Image as ImageIcon, Stamp, Type, Upload } from 'lucide-react';
import { useEffect, useState } from 'react';
import { openDialog } from '../../platform/host';
import { sendEvent } from '../../shared/events';
import { StartButton } from '../../shared/StartButton';
import { choiceTint, OptionSection, PanelBody } from '../../shared/toolControls';
import { initialWatermarkConfig, type WatermarkConfig } from './watermarkEngine';
import { IMAGE_FILTERS, imageFileName } from './watermarkTool';

const FONT_CHOICES = [
  { label: 'Helvetica', value: 'Helvetica' },
  { label: 'Times New Roman', value: 'TimesRoman' },
  { label: 'Courier', value: 'Courier' },
];

function Slider(props: { label: string; min: number; max: number; step: number; value: number; onChange: (value: number) => void }) {
  return (
    <label className="block">
      <span className="mb-1 block text-[12px] font-medium text-slate-700">{props.label}</span>
      <input
        type="range"
        min={props.min}
        max={props.max}
        step={props.step}
        value={props.value}
        onChange={(event) => props.onChange(Number(event.target.value))}
        className="w-full accent-brand"
      />
    </label>
  );
}

const choiceClass = (chosen: boolean) => `flex h-8 flex-1 items-center justify-center gap-1.5 rounded border text-[13px] font-medium ${choiceTint(chosen)}`;

export function WatermarkOptions() {
  const [config, setConfig] = useState<WatermarkConfig>(initialWatermarkConfig);
  const set = (changes: Partial<WatermarkConfig>) => setConfig((current) => ({ ...current, ...changes }));

  // The whole setting goes to the view on mounting and after every change.
  useEffect(() => sendEvent('watermark-config-change', config), [config]);

  async function chooseImage() {
    const picked = await openDialog({ multiple: false, filters: IMAGE_FILTERS });
    if (typeof picked === 'string') set({ imagePath: picked });
  }

  return (
    <PanelBody testId="watermark-options">
      <OptionSection spacing={2.5} title="Watermark Content">
        <div className="flex gap-2">
          <button type="button" aria-pressed={config.type === 'text'} onClick={() => set({ type: 'text' })} className={choiceClass(config.type === 'text')}>
            <Type size={14} />
            Text
          </button>
          <button type="button" aria-pressed={config.type === 'image'} onClick={() => set({ type: 'image' })} className={choiceClass(config.type === 'image')}>
            <ImageIcon size={14} />
            Image
          </button>
        </div>
        {config.type === 'text' ? (
          <input
            type="text"
            data-testid="watermark-text"
            value={config.text}
            onChange={(event) => set({ text: event.target.value })}
            className="h-8 w-full rounded border border-line-strong bg-white px-2.5 text-[13px] text-slate-800 outline-none focus:border-brand"
          />
        ) : (
          <div>
            <button
              type="button"
              onClick={() => void chooseImage()}
              className="flex h-16 w-full items-center justify-center gap-2 rounded border-2 border-dashed border-drop-edge bg-white text-[13px] text-slate-600 hover:border-brand hover:text-brand"
            >
              <Upload size={15} />
              {config.imagePath ? 'Change Image' : 'Upload Image'}
            </button>
            {config.imagePath && (
              <p data-testid="watermark-image-name" title={config.imagePath} className="mt-1.5 truncate text-[12px] text-slate-600">
                {imageFileName(config.imagePath)}
              </p>
            )}
          </div>
        )}
      </OptionSection>

      <OptionSection spacing={2.5} title="Appearance">
        {config.type === 'text' ? (
          <div className="flex items-center gap-2">
            <select
              data-testid="watermark-font"
              value={config.font}
              onChange={(event) => set({ font: event.target.value })}
              className="h-8 flex-1 rounded border border-line-strong bg-white px-2 text-[13px] text-slate-800 outline-none focus:border-brand"
            >
              {FONT_CHOICES.map(({ label, value }) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
            <label className="relative h-8 w-8 shrink-0 cursor-pointer overflow-hidden rounded border border-line-strong" style={{ backgroundColor: config.color }}>
              <input
                type="color"
                data-testid="watermark-color"
                aria-label="Text colour"
                value={config.color}
                onChange={(event) => set({ color: event.target.value.toLowerCase() })}
                className="absolute inset-0 cursor-pointer opacity-0"
              />
            </label>
          </div>
        ) : (
          <Slider label={`Scale (${config.imageScale}x)`} min={0.1} max={3} step={0.1} value={config.imageScale} onChange={(imageScale) => set({ imageScale })} />
        )}
        <Slider label={`Opacity (${config.opacity}%)`} min={0} max={100} step={1} value={config.opacity} onChange={(opacity) => set({ opacity })} />
        <Slider label={`Rotation (${config.rotation}°)`} min={-180} max={180} step={1} value={config.rotation} onChange={(rotation) => set({ rotation })} />
      </OptionSection>

      <OptionSection spacing={2.5} title="Position">
        <div data-testid="watermark-positions" className="grid aspect-square w-full grid-cols-3 gap-1.5 rounded border border-line bg-white p-1.5">
          {Array.from({ length: 9 }, (_, position) => (
            <button
              key={position}
              type="button"
              aria-label={`Position ${position}`}
              aria-pressed={config.position === position}
              onClick={() => set({ position })}
              className={`rounded ${config.position === position ? 'bg-brand' : 'bg-cell hover:bg-cell-hover'}`}
            />
          ))}
        </div>
      </OptionSection>

      <StartButton icon={Stamp} label="Apply Watermark" onClick={() => sendEvent('start-watermark', config)} />
    </PanelBody>
  );
}
