import { FileType, Languages, ScanText } from 'lucide-react';
import { useEffect, useState } from 'react';
import { sendEvent } from '../../shared/events';
import { BusyStartButton, ChoiceCard, OptionSection, PanelBody, SELECT_FIELD } from '../../shared/toolControls';
import { useBusEvent } from '../../shared/useBusEvent';
import { languageHint } from './languagePacks';
import { OCR_LANGUAGES } from './languages';
import { initialOcrConfig, type OcrConfig, type OcrOutputFormat } from './ocrTool';
import { recognizers } from './recognizers';

const FORMAT_CARDS: Array<{ format: OcrOutputFormat; title: string; text: string }> = [
  { format: 'pdf', title: 'Searchable PDF', text: 'Creates a copy of the PDF with selectable and searchable text overlay.' },
  { format: 'text', title: 'Raw Text File (.txt)', text: 'Extracts all recognized text into a plain text document.' },
];

export function OcrOptions() {
  const [config, setConfig] = useState<OcrConfig>(initialOcrConfig);
  const [busy, setBusy] = useState(false);
  useBusEvent('ocr-progress', ({ status }) => setBusy(status === 'processing'));
  // The worker starts while the user looks over the settings, not after Start.
  useEffect(() => recognizers.prepare(config.language), [config.language]);

  const start = () => {
    setBusy(true);
    sendEvent('start-ocr-pdf', config);
  };

  return (
    <PanelBody testId="ocr-options">
      <OptionSection title="Recognition Settings" icon={Languages}>
        <label className="block">
          <span className="mb-1 block text-[12px] font-medium text-slate-700">Document Language</span>
          <select
            value={config.language}
            disabled={busy}
            onChange={(event) => setConfig((current) => ({ ...current, language: event.target.value }))}
            className={`${SELECT_FIELD} disabled:opacity-60`}
          >
            {OCR_LANGUAGES.map(({ code, name }) => (
              <option key={code} value={code}>
                {name}
              </option>
            ))}
          </select>
        </label>
        <p data-testid="ocr-language-hint" className="text-[11px] leading-snug text-slate-500">
          {languageHint(config.language)}
        </p>
      </OptionSection>

      <OptionSection title="Output Format" icon={FileType}>
        {FORMAT_CARDS.map(({ format, title, text }) => (
          <ChoiceCard
            key={format}
            title={title}
            text={text}
            chosen={config.outputFormat === format}
            onChoose={() => setConfig((current) => ({ ...current, outputFormat: format }))}
          />
        ))}
      </OptionSection>

      <BusyStartButton busy={busy} icon={ScanText} label="Start OCR" busyLabel="Processing..." onStart={start} />
    </PanelBody>
  );
}
