import { GridBox } from './GridBox';
import { GridBusyLayer } from './GridBusyLayer';
import { HeadingButton } from './HeadingButton';
import { LoadError } from './LoadError';
import { SelectablePages } from './SelectablePages';
import { Spinner } from './Spinner';
import { ToolHeading } from './ToolHeading';
import type { PagePicker } from './usePagePicker';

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
  const replaced = busy && busyStyle === 'replace';
  const content = (
    <>
      {replaced ? (
        <div className="flex h-full min-h-64 flex-col items-center justify-center">
          <Spinner text={busyText} />
        </div>
      ) : (
        loadError && <LoadError text={loadError} />
      )}
      {pdfDoc && !loadError && (
        // Hidden, not unmounted, under the spinner that takes its place: shown again, its pages are not drawn anew.
        <div className={replaced ? 'hidden' : undefined}>
          <SelectablePages pdfDoc={pdfDoc} selection={selection} onToggle={picker.toggle} />
        </div>
      )}
    </>
  );
  return (
    <div data-testid={testId} className="flex h-full w-full flex-col bg-surface-dim p-6">
      <ToolHeading title={title} description={description}>
        <HeadingButton onClick={picker.selectAll}>Select All</HeadingButton>
        <HeadingButton onClick={picker.clearSelection}>Clear Selection</HeadingButton>
      </ToolHeading>
      <GridBox overlay={busy && busyStyle === 'overlay' && <GridBusyLayer text={busyText} />}>{content}</GridBox>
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
