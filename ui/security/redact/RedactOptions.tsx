import { Check, Eraser, Palette, SquareDashed } from 'lucide-react';
import { useState } from 'react';
import { useBusEvent } from '../../shared/useBusEvent';
import { sendEvent } from '../../shared/events';
import { StartButton } from '../../shared/StartButton';
import { OptionSection, PanelBody } from '../../shared/toolControls';
import { initialRedactConfig, textIsBlack, type RedactConfig } from './redactEngine';

const SWATCHES = [
  { color: '#000000', name: 'Black' },
  { color: '#ffffff', name: 'White' },
  { color: '#b12a27', name: 'Red' },
];

export function RedactOptions() {
  const [config, setConfig] = useState<RedactConfig>(initialRedactConfig);
  const [cleaned, setCleaned] = useState<string | null>(null);
  useBusEvent('redact-cleaned', setCleaned);
  // The view hears the style after every change (it starts from the same defaults).
  const change = (changes: Partial<RedactConfig>) => {
    const next = { ...config, ...changes };
    setConfig(next);
    sendEvent('redact-config-change', next);
  };

  return (
    <PanelBody testId="redact-options">
      <OptionSection title="Redact Tools" icon={Eraser}>
        <div className="flex h-10 w-full items-center justify-center gap-2 rounded border border-brand/40 bg-brand/10 text-[13px] font-medium text-brand">
          <SquareDashed size={16} />
          Draw Redaction Area
        </div>
        <p className="text-[12px] leading-snug text-slate-500">Click and drag your mouse on the PDF preview in the workspace to draw redaction boxes.</p>
      </OptionSection>

      <OptionSection title="Redaction Style" icon={Palette} spacing={3}>
        <div>
          <span className="mb-1.5 block text-[12px] font-medium text-slate-700">Fill Color</span>
          <div className="flex items-center gap-2.5">
            {SWATCHES.map(({ color, name }) => {
              const chosen = config.fillColor === color;
              return (
                <button
                  key={color}
                  type="button"
                  title={name}
                  aria-pressed={chosen}
                  onClick={() => change({ fillColor: color })}
                  className={`flex h-7 w-7 items-center justify-center rounded border-2 ${chosen ? 'scale-110 border-brand' : 'border-line-strong'}`}
                  style={{ backgroundColor: color }}
                >
                  {chosen && <Check size={14} strokeWidth={3} className={textIsBlack(color) ? 'text-black' : 'text-white'} />}
                </button>
              );
            })}
          </div>
        </div>
        <label className="block">
          <span className="mb-1 block text-[12px] font-medium text-slate-700">Overlay Text (Optional)</span>
          <input
            type="text"
            value={config.overlayText}
            placeholder="e.g. REDACTED"
            onChange={(event) => change({ overlayText: event.target.value })}
            className="h-8 w-full rounded border border-line-strong bg-white px-2.5 text-[13px] text-slate-800 outline-none placeholder:text-slate-400 focus:border-brand"
          />
        </label>
      </OptionSection>

      <p data-testid="redact-note" className="rounded border border-blue-200 bg-blue-50 p-3 text-[12px] leading-snug text-blue-900">
        <strong>Note on Security:</strong> What lies under a redaction box (text, shapes, images, links, form fields) is removed
        from the file; the rest of the page stays as it was. A page that cannot be taken apart, such as one with a photograph
        crossing a box, is saved as a picture of the page at print resolution with the boxes burned in, and no longer holds selectable text.
        Words under the boxes are also taken out of the document&apos;s other texts (outlines, properties, comments, form values,
        scripts).
      </p>

      {cleaned && (
        <p data-testid="redact-cleaned" className="rounded border border-amber-200 bg-amber-50 p-3 text-[12px] leading-snug text-amber-900">
          {cleaned}
        </p>
      )}

      <StartButton icon={Eraser} label="Apply Redactions" onClick={() => sendEvent('start-redact-pdf', config)} />
    </PanelBody>
  );
}
