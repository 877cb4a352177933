import { Check, Gauge, Loader2, Minimize2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { sendEvent } from '../../shared/events';
import { useBusEvent } from '../../shared/useBusEvent';
import { SMALL_CAPS_HEADING } from '../../shell/ToolSidebar';
import { initialCompressConfig, type CompressConfig, type CompressPreset } from './compress-tool';

const PRESET_CARDS: Array<{ preset: CompressPreset; caption: string; explanation: string }> = [
  {
    preset: 'balanced',
    caption: 'Balanced (Recommended)',
    explanation: 'Smart compression. Significantly reduces size (30-70%) with minimal quality loss.',
  },
  {
    preset: 'lossless',
    caption: 'Lossless (Fast)',
    explanation: 'No quality reduction. Optimizes structure only. Best for text-heavy documents. Saves 5-15%.',
  },
  {
    preset: 'max',
    caption: 'Max Compression',
    explanation: 'Aggressive reduction. Lower quality images but maximum file size savings (up to 90%).',
  },
];

export function CompressOptions() {
  const [config, setConfig] = useState<CompressConfig>(initialCompressConfig);
  const [busy, setBusy] = useState(false);

  // Once on mounting and after every change: the view's estimate follows at once.
  useEffect(() => sendEvent('compress-config-change', config), [config]);
  useBusEvent('compress-progress', (detail) => setBusy(detail?.status === 'processing'));

  const start = () => {
    setBusy(true);
    sendEvent('start-compress-pdf', config);
  };

  return (
    <div data-testid="compress-options" className="space-y-5 px-4 pb-4 pt-1">
      <section className="space-y-2">
        <h4 className={`${SMALL_CAPS_HEADING} mb-2 flex items-center gap-1.5`}>
          <Gauge size={13} strokeWidth={2} />
          Compression Mode
        </h4>
        {PRESET_CARDS.map(({ preset, caption, explanation }) => {
          const chosen = config.preset === preset;
          return (
            <button
              key={preset}
              type="button"
              data-preset={preset}
              aria-pressed={chosen}
              onClick={() => setConfig({ preset })}
              className={`flex w-full items-start gap-2.5 rounded-md border p-3 text-left transition-colors ${
                chosen ? 'border-[#b12a27] bg-[#b12a27]/5' : 'border-[#e4e4e7] bg-white hover:border-[#d4d4d8] hover:bg-[#fafafa]'
              }`}
            >
              <span
                className={`mt-0.5 flex h-4 w-4 shrink-0 items-center justify-center rounded-full border ${
                  chosen ? 'border-[#b12a27] bg-[#b12a27]' : 'border-[#d4d4d8] bg-white'
                }`}
              >
                {chosen && <Check size={10} strokeWidth={3} className="text-white" />}
              </span>
              <span>
                <span className="block text-[13px] font-semibold text-slate-800">{caption}</span>
                <span className="mt-0.5 block text-[11px] leading-snug text-slate-500">{explanation}</span>
              </span>
            </button>
          );
        })}
      </section>

      <button
        type="button"
        disabled={busy}
        onClick={start}
        className={`flex h-9 w-full items-center justify-center gap-2 rounded text-[13px] font-medium text-white ${
          busy ? 'cursor-not-allowed bg-slate-400' : 'bg-[#b12a27] hover:bg-[#b11a17]'
        }`}
      >
        {busy ? <Loader2 size={15} className="animate-spin" /> : <Minimize2 size={15} />}
        {busy ? 'Compressing...' : 'Compress PDF'}
      </button>
    </div>
  );
}
