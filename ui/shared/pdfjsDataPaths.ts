// Where PDF.js's data files are served with the interface's files, and the
// options that point the library at them.

/** The library's font data, for fonts a file does not embed. */
export const STANDARD_FONTS_PATH = '/pdf.js/standard_fonts/';

/** The library's WebAssembly decoders: JPEG 2000, JBIG2 and CCITT fax pictures, ICC colour profiles. */
export const WASM_PATH = '/pdf.js/wasm/';

/** The library's character maps (packed), for CJK text set in fonts a file does not embed. */
export const CMAPS_PATH = '/pdf.js/cmaps/';

/**
 * `getDocument` options that let the library's parser load its data files from
 * our own files, `base` being the address of the page or worker that opens the
 * document. Without them pictures that need a decoder are silently left out,
 * and text set through a standard CMap is neither drawn nor found. The parser
 * fetches them itself (ICC profiles need that), so `useWorkerFetch` is given:
 * its default reads `document`, which a worker does not have.
 */
export const libraryDataOptions = (base: string) => ({
  wasmUrl: new URL(WASM_PATH, base).href,
  cMapUrl: new URL(CMAPS_PATH, base).href,
  cMapPacked: true,
  useWorkerFetch: true,
});
