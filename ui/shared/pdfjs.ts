// The rendering library, set up once before the interface mounts.
import * as pdfjs from 'pdfjs-dist';
import bundledWorker from 'pdfjs-dist/build/pdf.worker.min.mjs?url';

/**
 * Where PDF.js loads its worker from. The default is the worker of the bundled
 * library version, served from the program's own files, so rendering works with
 * no network.
 */
export const pdfjsSettings = { workerSrc: bundledWorker };

// WebKitGTK's ReadableStream cannot be iterated with for-await, which
// getTextContent() relies on.
function polyfillStreamIteration(): void {
  if (typeof ReadableStream === 'undefined') return;
  const proto = ReadableStream.prototype as ReadableStream & { [Symbol.asyncIterator]?: unknown };
  if (typeof proto[Symbol.asyncIterator] === 'function') return;
  Object.defineProperty(proto, Symbol.asyncIterator, {
    configurable: true,
    writable: true,
    value: async function* iterate(this: ReadableStream) {
      const reader = this.getReader();
      try {
        for (;;) {
          const { done, value } = await reader.read();
          if (done) return;
          yield value;
        }
      } finally {
        reader.releaseLock();
      }
    },
  });
}

export function setUpPdfjs(): void {
  polyfillStreamIteration();
  pdfjs.GlobalWorkerOptions.workerSrc = pdfjsSettings.workerSrc;
}

/**
 * Opens PDF bytes with PDF.js. The library hands its buffer to the worker, so
 * it gets a copy and the caller's bytes stay usable.
 */
export function openPdf(bytes: Uint8Array, password?: string) {
  return pdfjs.getDocument({ data: bytes.slice(), password });
}

export { pdfjs };
