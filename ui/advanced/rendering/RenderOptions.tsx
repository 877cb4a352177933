import { Download, Image, Palette, SlidersHorizontal } from 'lucide-react';
import { useState } from 'react';
import type { DocumentRecord } from '../../platform/host';
import { sendEvent } from '../../shared/events';
import { ChoiceCard, OptionSection, PanelBody, SELECT_FIELD } from '../../shared/toolControls';
import { BACKGROUNDS, RENDER_SCALES, renderConfig, type RenderFormat } from './renderTool';

const FORMATS: Array<{ value: RenderFormat; label: string; line: string }> = [
  { value: 'PNG', label: 'PNG (Lossless)', line: 'Best quality, supports transparency' },
  { value: 'JPEG', label: 'JPEG (Lossy)', line: 'Smaller file size, no transparency' },
];

export function RenderOptions({ activeDoc }: { activeDoc: DocumentRecord | null }) {
  const [format, setFormat] = useState<RenderFormat>('PNG');
  const [quality, setQuality] = useState(1.5);
  // Kept while JPEG is chosen, so switching back shows the earlier choice.
  const [background, setBackground] = useState('#ffffff');

  return (
    <PanelBody testId="render-options">
      <OptionSection icon={Image} title="Output Format">
        {FORMATS.map(({ value, label, line }) => (
          <ChoiceCard
            key={value}
            title={label}
            text={line}
            chosen={format === value}
            onChoose={() => setFormat(value)}
            radio={{ name: 'render_format', value, look: 'hover' }}
          />
        ))}
      </OptionSection>

      <OptionSection icon={SlidersHorizontal} title="Quality & Scale">
        <select
          data-testid="render-scale"
          value={quality}
          onChange={(event) => setQuality(Number(event.target.value))}
          className={SELECT_FIELD}
        >
          {RENDER_SCALES.map(({ label, value }) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
      </OptionSection>

      {format === 'PNG' && (
        <OptionSection icon={Palette} title="Background Color">
          <select
            data-testid="render-background"
            value={background}
            onChange={(event) => setBackground(event.target.value)}
            className={SELECT_FIELD}
          >
            {BACKGROUNDS.map(({ label, value }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </select>
          <p className="text-[11px] leading-snug text-slate-500">Useful if your PDF has a transparent background.</p>
        </OptionSection>
      )}

      <button
        type="button"
        disabled={!activeDoc}
        onClick={() => sendEvent('start-render', renderConfig(format, quality, background))}
        className="flex h-9 w-full items-center justify-center gap-2 rounded bg-brand text-[13px] font-medium text-white hover:bg-brand-hover disabled:cursor-not-allowed disabled:opacity-50"
      >
        <Download size={15} />
        Start Rendering
      </button>
    </PanelBody>
  );
}
