// The engine worker's table of searches: a document's text read and searched
// off the page's main thread, on a PDF.js of the worker's own, so neither the
// window nor the viewer's drawing waits for a long search.
import type { PDFDocumentProxy } from 'pdfjs-dist';
import { openInWorker } from '../../shared/workerPages';
import { searchDocument, type SearchOptions } from './searchEngine';

export interface SearchInput {
  source: Uint8Array;
  password?: string;
  input: string;
  options: SearchOptions;
}

type Open = (bytes: Uint8Array, password?: string) => Promise<PDFDocumentProxy>;

export const searchEnginesWith = (open: Open) => ({
  async searchText({ source, password, input, options }: SearchInput) {
    const pdfDoc = await open(source, password);
    try {
      return await searchDocument(pdfDoc, input, options);
    } finally {
      void pdfDoc.loadingTask.destroy();
    }
  },
});

export const searchEngines = searchEnginesWith(openInWorker);

export type SearchEngines = typeof searchEngines;
