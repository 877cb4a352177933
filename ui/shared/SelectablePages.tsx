import { PageThumbnail } from './PageThumbnail';
import type { PDFDocumentProxy } from './pageRender';
import { WindowedGrid } from './WindowedGrid';

/** Every page of the document as a thumbnail that a click selects or clears; only rows near the view are mounted. */
export function SelectablePages({ pdfDoc, selection, onToggle }: { pdfDoc: PDFDocumentProxy; selection: number[]; onToggle: (page: number) => void }) {
  return (
    <WindowedGrid
      testId="page-grid"
      className="grid grid-cols-2 gap-6 md:grid-cols-3 lg:grid-cols-4"
      count={pdfDoc.numPages}
      renderItem={(index) => (
        <PageThumbnail
          key={index + 1}
          pdfDoc={pdfDoc}
          pageNumber={index + 1}
          width={300}
          isSelected={selection.includes(index + 1)}
          onToggleSelect={() => onToggle(index + 1)}
        />
      )}
    />
  );
}
