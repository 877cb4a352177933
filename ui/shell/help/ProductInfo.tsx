import { useState, type ReactNode } from 'react';
import { NOTICES_FILE } from '../../shared/noticesFile';
import { ExternalLink } from './ExternalLink';
import { MAKER, MAKER_WEBSITE, PRODUCT_NAME, RIGHTS_NOTICE, VERSION_TEXT } from './product';

const websiteLink = 'break-all text-blue-600 hover:underline';

function FactCard({ label, children, wide }: { label: string; children: ReactNode; wide?: boolean }) {
  return (
    <div className={`rounded-lg border border-line bg-surface px-4 py-3 text-left ${wide ? 'col-span-2' : ''}`}>
      <div className="mb-1 text-[11px] font-semibold uppercase tracking-wider text-slate-400">{label}</div>
      <div className="text-[13px] font-medium text-slate-800">{children}</div>
    </div>
  );
}

/** The licences of what the program carries, read from its own files when asked for. */
function ThirdPartyNotices() {
  const [text, setText] = useState<string | null>(null);
  const show = async () => {
    try {
      const response = await fetch(new URL(NOTICES_FILE, document.baseURI));
      setText(response.ok ? await response.text() : `The notices could not be read (${response.status}).`);
    } catch (error) {
      setText(`The notices could not be read: ${String(error)}`);
    }
  };
  return (
    <div className="mt-6">
      <button type="button" onClick={() => (text === null ? void show() : setText(null))} className="text-[13px] font-medium text-blue-600 hover:underline">
        Third-party notices
      </button>
      {text !== null && (
        <pre data-testid="third-party-notices" className="mt-3 max-h-[360px] overflow-auto whitespace-pre-wrap rounded-lg border border-line bg-surface p-3 text-left text-[11px] leading-4 text-slate-700">
          {text}
        </pre>
      )}
    </div>
  );
}

/** The centre of "Product Info". */
export function ProductInfoView() {
  return (
    <div className="flex min-h-full w-full items-center justify-center bg-surface-dim p-8">
      <div data-testid="product-page" className="w-full max-w-[672px] rounded-2xl border border-line bg-white px-10 py-10 text-center">
        <img src="./icon.png" alt="" draggable={false} className="mx-auto mb-5 h-[120px] w-[120px]" />
        <h1 className="text-[30px] font-bold text-slate-900">
          Korvel PDF <span className="text-brand">Editor</span>
        </h1>
        <p className="mt-1 text-[14px] text-slate-500">{VERSION_TEXT}</p>
        <div className="mt-8 grid grid-cols-2 gap-3">
          <FactCard label="By">{MAKER}</FactCard>
          <FactCard label="Website">
            <ExternalLink href={MAKER_WEBSITE} className={websiteLink}>
              {MAKER_WEBSITE}
            </ExternalLink>
          </FactCard>
          <FactCard label="Copyright" wide>
            {RIGHTS_NOTICE}
          </FactCard>
        </div>
        <p className="mx-auto mt-8 max-w-[520px] text-[14px] leading-6 text-slate-600">
          A professional PDF editing suite designed for modern workflows. Includes advanced tools for merging, splitting, compressing, OCR, and more.
        </p>
        <ThirdPartyNotices />
      </div>
    </div>
  );
}

/** The panel of "Product Info" in the options column. */
export function ProductInfoOptions() {
  return (
    <div data-testid="product-card" className="flex flex-col items-center px-4 pb-6 pt-2 text-center">
      <img src="./icon.png" alt="" draggable={false} className="mb-3 h-24 w-24" />
      <p className="text-[15px] font-bold text-slate-900">{PRODUCT_NAME}</p>
      <p className="text-[12px] text-slate-500">{VERSION_TEXT}</p>
      <p className="mt-3 text-[12px] text-slate-600">
        Developed by <strong className="font-semibold text-slate-800">{MAKER}</strong>
      </p>
      <ExternalLink href={MAKER_WEBSITE} className={`mt-1 text-[12px] ${websiteLink}`}>
        {MAKER_WEBSITE}
      </ExternalLink>
      <p className="mt-3 text-[11px] text-slate-400">{RIGHTS_NOTICE}</p>
    </div>
  );
}
