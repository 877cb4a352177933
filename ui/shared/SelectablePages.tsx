import { PageThumbnail } from './PageThumbnail';
import type { PDFDocumentProxy } from './pageRender';

/** Every page of the document as a thumbnail that a click selects or clears. */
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
