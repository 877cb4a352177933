// Screens shared by the page-grid tools: the no-document prompt, the busy
// layer, the page grid with its heading and counts, and the options panel's parts.
import { Loader2, type LucideIcon } from 'lucide-react';
import type { ReactNode } from 'react';
import { PageThumbnail } from '../editor/PageThumbnail';
import { SMALL_CAPS_HEADING } from '../shell/ToolSidebar';
import type { PDFDocumentProxy } from './pageRender';
import type { PagePicker } from './usePagePicker';

export const BRAND_RED = '#b12a27';

export function NoDocumentPrompt({ icon: Icon, text }: { icon: LucideIcon; text: string }) {
  return (
    <div data-testid="no-document" className="flex h-full min-h-full w-full flex-col items-center justify-center bg-[#f4f4f5] text-center">
      <Icon size={96} strokeWidth={1} className="mb-5 text-slate-300" />
      <h2 className="text-lg font-semibold text-slate-600">No Document Selected</h2>
      <p className="mt-1 text-sm text-slate-500">{text}</p>
    </div>
  );
}

export function Spinner({ text }: { text: string }) {
  return (
    <>
      <Loader2 size={40} className="animate-spin text-[#b12a27]" />
      <p className="mt-3 text-sm font-medium text-slate-700">{text}</p>
    </>
  );
}

/** Half-transparent white over the box; what lies beneath stays visible. */
export function BusyLayer({ text }: { text: string }) {
  return (
    <div data-testid="busy" className="absolute inset-0 z-20 flex flex-col items-center justify-center bg-white/60">
      <Spinner text={text} />
    </div>
  );
}

export function ToolHeading({ title, description, children }: { title: string; description: string; children?: ReactNode }) {
  return (
    <div className="mb-4 flex items-start justify-between gap-4">
      <div className="min-w-0">
        <h2 className="text-2xl font-bold text-slate-800">{title}</h2>
        <p className="mt-1 break-words text-sm text-slate-500">{description}</p>
      </div>
      <div className="flex shrink-0 items-center gap-2">{children}</div>
    </div>
  );
}

export function HeadingButton({ onClick, children }: { onClick: () => void; children: ReactNode }) {
  return (
    <button
      type="button"
      onClick={onClick}
      className="flex h-8 items-center gap-1.5 rounded border border-[#d4d4d8] bg-white px-3 text-[13px] font-medium text-slate-700 hover:bg-slate-50"
    >
      {children}
    </button>
  );
}

/** The white box that holds a page grid; scrolls on its own. */
export function GridBox({ children, overlay }: { children: ReactNode; overlay?: ReactNode }) {
  return (
    <div data-testid="page-box" className="relative min-h-0 flex-1 overflow-hidden rounded-lg border border-[#e4e4e7] bg-white">
      <div className="h-full overflow-y-auto p-6">{children}</div>
      {overlay}
    </div>
  );
}

export const LoadError = ({ text }: { text: string }) => (
  <p data-testid="load-error" className="py-10 text-center text-sm text-red-600">
    {text}
  </p>
);

export function SelectablePages({ pdfDoc, selection, onToggle }: { pdfDoc: PDFDocumentProxy; selection: number[]; onToggle: (page: number) => void }) {
  return (
    <div data-testid="page-grid" className="grid grid-cols-2 gap-6 md:grid-cols-3 lg:grid-cols-4">
      {Array.from({ length: pdfDoc.numPages }, (_, i) => i + 1).map((page) => (
        <PageThumbnail
          key={page}
          pdfDoc={pdfDoc}
          pageNumber={page}
          width={300}
          isSelected={selection.includes(page)}
          onToggleSelect={() => onToggle(page)}
        />
      ))}
    </div>
  );
}

export interface PagePickerFrameProps {
  testId: string;
  title: string;
  description: string;
  picker: PagePicker;
  busy: boolean;
  /** "replace": the spinner takes the grid's place; "overlay": it covers the grid. */
  busyStyle: 'replace' | 'overlay';
  busyText: string;
  selectedLabel: string;
}

/** A page-grid tool's view with a document active. */
export function PagePickerFrame({ testId, title, description, picker, busy, busyStyle, busyText, selectedLabel }: PagePickerFrameProps) {
  const { pdfDoc, loadError, selection } = picker;
  const content =
    busy && busyStyle === 'replace' ? (
      <div className="flex h-full min-h-64 flex-col items-center justify-center">
        <Spinner text={busyText} />
      </div>
    ) : loadError ? (
      <LoadError text={loadError} />
    ) : pdfDoc ? (
      <SelectablePages pdfDoc={pdfDoc} selection={selection} onToggle={picker.toggle} />
    ) : null;
  return (
    <div data-testid={testId} className="flex h-full w-full flex-col bg-[#f4f4f5] p-6">
      <ToolHeading title={title} description={description}>
        <HeadingButton onClick={picker.selectAll}>Select All</HeadingButton>
        <HeadingButton onClick={picker.clearSelection}>Clear Selection</HeadingButton>
      </ToolHeading>
      <GridBox overlay={busy && busyStyle === 'overlay' && <BusyLayer text={busyText} />}>{content}</GridBox>
      {pdfDoc && (
        <div data-testid="page-counts" className="mt-3 flex justify-between text-[13px] text-slate-600">
          <span>Total Pages: {picker.pageCount}</span>
          <span>
            {selectedLabel}
            {selection.length}
          </span>
        </div>
      )}
    </div>
  );
}

// Options panel parts.

export function OptionSection({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="space-y-2">
      <h4 className={SMALL_CAPS_HEADING}>{title}</h4>
      {children}
    </section>
  );
}

export function StartButton({ disabled, onClick, icon: Icon, children }: { disabled: boolean; onClick: () => void; icon: LucideIcon; children: ReactNode }) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className="flex h-9 w-full items-center justify-center gap-2 rounded bg-[#b12a27] text-[13px] font-medium text-white hover:bg-[#9c2421] disabled:cursor-not-allowed disabled:opacity-50"
    >
      <Icon size={15} />
      {children}
    </button>
  );
}
