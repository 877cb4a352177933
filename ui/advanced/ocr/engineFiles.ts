// Where the recognition library's own files are served from. The build copies
// each one out of its installed package (vite.config.ts), so recognition of the
// bundled language needs no network.

/** Folder under the interface's files that holds the worker, core and data. */
export const ENGINE_FOLDER = 'ocr-engine';

export interface EngineFile {
  /** Path under the built interface folder. */
  served: string;
  /** Module path of the package file it is copied from. */
  source: string;
}

// WebKit has SIMD but not relaxed SIMD, so the SIMD build of the LSTM-only core
// is pinned rather than shipping every variant for the library to choose from.
export const CORE_FILE = 'tesseract-core-simd-lstm.wasm.js';

/** The one language whose data ships with the program. */
export const BUNDLED_LANGUAGE = 'eng';

export const ENGINE_FILES: EngineFile[] = [
  { served: `${ENGINE_FOLDER}/worker.min.js`, source: 'tesseract.js/dist/worker.min.js' },
  { served: `${ENGINE_FOLDER}/${CORE_FILE}`, source: `tesseract.js-core/${CORE_FILE}` },
  {
    served: `${ENGINE_FOLDER}/lang/${BUNDLED_LANGUAGE}.traineddata.gz`,
    source: `@tesseract.js-data/${BUNDLED_LANGUAGE}/4.0.0_best_int/${BUNDLED_LANGUAGE}.traineddata.gz`,
  },
];

/**
 * Data of the other languages comes, on first use, over TLS from the
 * language-data packages as published on npm (the same LSTM-only files).
 */
export const remoteLanguageFolder = (language: string) =>
  `https://cdn.jsdelivr.net/npm/@tesseract.js-data/${language}/4.0.0_best_int`;

export interface EngineLocations {
  workerPath: string;
  corePath: string;
  langPath: string;
}

/** Absolute locations for a run in `language`, resolved against the page's address `base`. */
export function engineLocations(language: string, base: string): EngineLocations {
  const local = (path: string) => new URL(`${ENGINE_FOLDER}/${path}`, base).href;
  return {
    workerPath: local('worker.min.js'),
    corePath: local(CORE_FILE),
    langPath: language === BUNDLED_LANGUAGE ? local('lang') : remoteLanguageFolder(language),
  };
}
