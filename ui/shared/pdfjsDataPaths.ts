// Where PDF.js's data files are served with the interface's files, and the
// options that point the library at them.

/** The library's font data, for fonts a file does not embed. */
export const STANDARD_FONTS_PATH = '/pdf.js/standard_fonts/';

/** The library's WebAssembly decoders: JPEG 2000, JBIG2 and CCITT fax pictures, ICC colour profiles. */
export const WASM_PATH = '/pdf.js/wasm/';

/**
 * `getDocument` options that let the library's parser load its decoders from
 * our own files, `base` being the address of the page or worker that opens the
 * document. Without them those pictures are silently left out. The parser
 * fetches them itself (ICC profiles need that), so `useWorkerFetch` is given:
 * its default reads `document`, which a worker does not have.
 */
export const decoderOptions = (base: string) => ({ wasmUrl: new URL(WASM_PATH, base).href, useWorkerFetch: true });
