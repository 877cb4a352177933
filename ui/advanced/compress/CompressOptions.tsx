import { Gauge, Minimize2 } from 'lucide-react';
import { useEffect, useState } from 'react';
import { sendEvent } from '../../shared/events';
import { useBusEvent } from '../../shared/useBusEvent';
import { BusyStartButton, ChoiceCard, OptionSection, PanelBody } from '../../shared/toolControls';
import { initialCompressConfig, type CompressConfig, type CompressPreset } from './compressTool';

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
    <PanelBody testId="compress-options">
      <OptionSection title="Compression Mode" icon={Gauge}>
        {PRESET_CARDS.map(({ preset, caption, explanation }) => (
          <div key={preset} data-preset={preset}>
            <ChoiceCard title={caption} text={explanation} chosen={config.preset === preset} onChoose={() => setConfig({ preset })} />
          </div>
        ))}
      </OptionSection>

      <BusyStartButton busy={busy} icon={Minimize2} label="Compress PDF" busyLabel="Compressing..." onStart={start} />
    </PanelBody>
  );
}
