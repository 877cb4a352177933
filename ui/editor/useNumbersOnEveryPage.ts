// "Apply Page Numbers" for every page of the document, mounted or not: each
// page's size is read in turn and its number goes on as its own step.
import type { PDFDocumentProxy } from '../shared/pageRender';
import { useBusEvent } from '../shared/useBusEvent';
import type { PageUpdater } from './editStore';
import { newPageNumber } from './items/itemRules';

export function useNumbersOnEveryPage(
  pdfDoc: PDFDocumentProxy | null,
  scale: number,
  updatePageData: (pageNumber: number, updater: PageUpdater, commit?: boolean) => void,
): void {
  useBusEvent('add-page-numbers', (request) => {
    const doc = pdfDoc;
    if (!doc) return;
    void (async () => {
      for (let n = 1; n <= doc.numPages; n++) {
        let size;
        try {
          size = (await doc.getPage(n)).getViewport({ scale });
        } catch (error) {
          console.error(`Failed to load page ${n}:`, error);
          continue;
        }
        const number = newPageNumber(Date.now(), n, doc.numPages, request, size);
        updatePageData(n, (page) => ({ ...page, userTexts: [...page.userTexts, number] }), true);
      }
    })();
  });
}
