// The PDF.js parser modules, imported only for what loading them does.
declare module 'pdfjs-dist/build/pdf.worker.mjs';
declare module 'pdfjs-dist-v4/build/pdf.worker.mjs';
