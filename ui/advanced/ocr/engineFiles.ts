// Where the recognition library's own files are served from. The build copies
// each one out of its installed package (vite.config.ts); the data of the other
// languages comes from the system's packages through the host's read-only
// route. Nothing is fetched from the network.

/** Folder under the interface's files that holds the worker, core and data. */
export const ENGINE_FOLDER = 'ocr-engine';

/** The host's read-only route to the language data the system's packages installed. */
export const INSTALLED_DATA_FOLDER = 'tessdata';

export interface EngineFile {
  /** Path under the built interface folder. */
  served: string;
  /** Module path of the package file it is copied from. */
  source: string;
  /** Whether the build unpacks the (gzip) package file. */
  unpack?: boolean;
}

// WebKit has SIMD but not relaxed SIMD, so the SIMD build of the LSTM-only core
// is pinned rather than shipping every variant for the library to choose from.
// The page compiles the engine (ENGINE_FILE) once and hands it to each worker;
// the loader (CORE_FILE) only wraps it.
export const CORE_FILE = 'tesseract-core-simd-lstm.js';
export const ENGINE_FILE = 'tesseract-core-simd-lstm.wasm';
const LIBRARY_WORKER_FILE = 'worker.min.js';
/** The program's worker script: the library's worker on the page's compiled engine. */
export const ENGINE_WORKER_FILE = 'engine-worker.js';
/** Where that script lies in the source tree, from the project's root. */
export const ENGINE_WORKER_SOURCE = 'ui/advanced/ocr/engineWorker.js';

/** The languages whose data ships with the program. */
export const BUNDLED_LANGUAGES: readonly string[] = ['eng', 'fra'];

export const ENGINE_FILES: EngineFile[] = [
  { served: `${ENGINE_FOLDER}/${LIBRARY_WORKER_FILE}`, source: `tesseract.js/dist/${LIBRARY_WORKER_FILE}` },
  { served: `${ENGINE_FOLDER}/${CORE_FILE}`, source: `tesseract.js-core/${CORE_FILE}` },
  { served: `${ENGINE_FOLDER}/${ENGINE_FILE}`, source: `tesseract.js-core/${ENGINE_FILE}` },
  // Served unpacked: each worker would otherwise unpack it in script. The
  // program's embedded files are compressed anyway.
  ...BUNDLED_LANGUAGES.map((language) => ({
    served: `${ENGINE_FOLDER}/lang/${language}.traineddata`,
    source: `@tesseract.js-data/${language}/4.0.0_best_int/${language}.traineddata.gz`,
    unpack: true,
  })),
];

export interface EngineLocations {
  workerPath: string;
  corePath: string;
  /** The compiled engine's file. */
  enginePath: string;
  langPath: string;
  /** Whether the language's data is the program's own. */
  bundled: boolean;
}

/** Absolute locations for a run in `language`, resolved against the page's address `base`. */
export function engineLocations(language: string, base: string): EngineLocations {
  const local = (path: string) => new URL(path, base).href;
  const bundled = BUNDLED_LANGUAGES.includes(language);
  const parts = new URLSearchParams({ core: CORE_FILE, library: LIBRARY_WORKER_FILE });
  return {
    workerPath: local(`${ENGINE_FOLDER}/${ENGINE_WORKER_FILE}?${parts}`),
    corePath: local(`${ENGINE_FOLDER}/${CORE_FILE}`),
    enginePath: local(`${ENGINE_FOLDER}/${ENGINE_FILE}`),
    langPath: bundled ? local(`${ENGINE_FOLDER}/lang`) : local(INSTALLED_DATA_FOLDER),
    bundled,
  };
}

/** The address the library reads the language's data from. */
export const languageDataAddress = ({ langPath }: EngineLocations, language: string) => `${langPath}/${language}.traineddata`;
