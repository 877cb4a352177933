// The rendering library, set up once before the interface mounts.
import * as pdfjs from 'pdfjs-dist';
import { openFile, readFile, type DocumentRecord, type OpenedFile } from '../platform/host';
import bundledWorker from 'pdfjs-dist/build/pdf.worker.min.mjs?url';
import { createShelf, type PdfLoading } from './documentShelf';
import { libraryDataOptions } from './pdfjsDataPaths';
import { hostFileVersion } from './sourceVersion';
import { polyfillStreamIteration } from './streamIteration';

/**
 * Where PDF.js loads its worker from. The default is the worker of the bundled
 * library version, served from the program's own files, so rendering works with
 * no network.
 */
export const pdfjsSettings = { workerSrc: bundledWorker };

let worker: pdfjs.PDFWorker | null = null;

/**
 * One worker for every document the interface opens but large files (see
 * workerFor): starting a worker loads and compiles the whole library again, a
 * few hundred milliseconds before a document's first page could be drawn.
 */
function sharedWorker(): pdfjs.PDFWorker | undefined {
  if (typeof Worker === 'undefined') return undefined;
  if (!worker || worker.destroyed) worker = new pdfjs.PDFWorker();
  return worker;
}

/** Files from this size on are opened in a worker of their own. */
export const OWN_WORKER_FROM = 4 << 20;

/** How long after start-up, or after the last was taken, a worker is started for the next large file. */
const SPARE_AFTER_MS = 5000;

let spare: pdfjs.PDFWorker | null = null;
let spareTimer: ReturnType<typeof setTimeout> | null = null;

/** Starts the next large file's worker a while from now, out of the way of the document being opened. */
function startSpareLater(): void {
  if (spareTimer || typeof Worker === 'undefined') return;
  spareTimer = setTimeout(() => {
    spareTimer = null;
    if (!spare || spare.destroyed) spare = new pdfjs.PDFWorker();
  }, SPARE_AFTER_MS);
}

/**
 * A worker of its own for a large file: the one started ahead, whose library
 * is loaded and compiled already (a few hundred milliseconds before page 1
 * on a busy machine), else a new one.
 */
function ownWorker(): pdfjs.PDFWorker {
  const taken = spare && !spare.destroyed ? spare : new pdfjs.PDFWorker();
  spare = null;
  startSpareLater();
  return taken;
}

// Documents in a worker of their own, which ends with them.
const ownWorkers = new WeakSet<pdfjs.PDFDocumentProxy>();

/** Whether `doc` has a worker of its own: destroying it gives back everything its pages made the library keep. */
export const hasOwnWorker = (doc: pdfjs.PDFDocumentProxy) => ownWorkers.has(doc);

/**
 * The worker for a file of `size` bytes. A large file gets one of its own,
 * ended with the document: a worker gives its heap back only when it ends (an
 * idle one collects nothing), and the shared one kept what a walk through a
 * long manual had parsed, hundreds of MB, after the manual was closed. Smaller
 * files share the worker whose code is compiled already: a fresh worker
 * parsed their first page about twice as slowly.
 */
function workerFor(size: number): { worker: pdfjs.PDFWorker | undefined; own: boolean } {
  if (size < OWN_WORKER_FROM || typeof Worker === 'undefined') return { worker: sharedWorker(), own: false };
  return { worker: ownWorker(), own: true };
}

export function setUpPdfjs(): void {
  polyfillStreamIteration();
  pdfjs.GlobalWorkerOptions.workerSrc = pdfjsSettings.workerSrc;
  // Started now, so the first document does not wait for it.
  sharedWorker();
  startSpareLater();
}

// Passwords of documents the user unlocked, by full path, for the window's
// life. They are given to the library (here or in a worker drawing pages) and
// nowhere else: never logged, shown or written.
const passwords = new Map<string, string>();

/** Keeps the password that unlocked the document at `fullPath`, for every later reader of it. */
export function rememberPassword(fullPath: string, password: string): void {
  passwords.set(fullPath, password);
}

export interface OpenOptions {
  /** The document's full path: a password it was unlocked with is used. */
  path?: string;
  /** A password to try, instead of the one kept for `path`. */
  password?: string;
}

/**
 * Opens PDF bytes with PDF.js, with the password of an unlocked document. The
 * library hands its buffer to the worker, so it gets a copy and the caller's
 * bytes stay usable.
 */
export function openPdf(bytes: Uint8Array, { path, password }: OpenOptions = {}) {
  return pdfjs.getDocument({ data: bytes.slice(), password: password ?? keptPassword(path), worker: sharedWorker(), ...libraryData() });
}

/** The password the document at `path` was unlocked with, for the library alone. */
export const keptPassword = (path: string | undefined) => (path === undefined ? undefined : passwords.get(path));

// Every document the page opens gets the library's decoders and character maps.
const libraryData = () => libraryDataOptions(location.href);

// Pieces PDF.js asks for while it reads a document by range. Every piece
// crosses the page's main thread, which is busy while a document opens: large
// pieces mean few crossings (measured: 2 MiB draws page 1 of a 100 MB file
// about as soon as reading it whole, 256 KiB takes about twice as long).
const RANGE_CHUNK = 1 << 21;

// Files up to this size are read whole: at memory speed that takes a few
// tens of milliseconds, less than the range crossings would.
const WHOLE_UP_TO = 64 << 20;

/** PDF.js reading a file the host holds open, a range at a time. */
class OpenedFileRange extends pdfjs.PDFDataRangeTransport {
  constructor(private readonly file: OpenedFile) {
    // No bytes up front and none streamed: every byte comes by range.
    super(file.size, null, true);
  }

  override requestDataRange(begin: number, end: number): void {
    try {
      this.onDataRange(begin, new Uint8Array(this.file.read(begin, end)));
    } catch (error) {
      console.error('Failed to read the document:', error);
    }
  }

  override abort(): void {
    this.file.close();
  }
}

export type { PdfLoading } from './documentShelf';

/**
 * Opens the PDF file at `path`. Where the host can hold the file open, PDF.js
 * reads it by range, so the first page does not wait for the whole file;
 * otherwise the file is read whole first.
 */
export function openPdfFile(path: string, given?: string): PdfLoading {
  // An unlocked document opens with the password it was unlocked with.
  const password = given ?? keptPassword(path);
  let own: pdfjs.PDFWorker | null = null;
  let task: pdfjs.PDFDocumentLoadingTask | null = null;
  let destroyed = false;
  const aborted = () => new Error('The document was closed while it was loading');
  const promise = (async () => {
    const file = await openFile(path);
    if (destroyed) {
      file?.close();
      throw aborted();
    }
    // Started before the read, which it then runs beside.
    const chosen = workerFor(file?.size ?? 0);
    const { worker } = chosen;
    if (chosen.own && worker) own = worker;
    if (file && file.size <= WHOLE_UP_TO) {
      // Read whole at memory speed: quicker than crossings for each range.
      const bytes = new Uint8Array(file.read(0, file.size));
      file.close();
      task = pdfjs.getDocument({ data: bytes, password, worker, ...libraryData() });
    } else if (file) {
      // Only the ranges a page needs are read, when it needs them: the file
      // stays open, so nothing is fetched ahead.
      task = pdfjs.getDocument({
        range: new OpenedFileRange(file),
        rangeChunkSize: RANGE_CHUNK,
        disableAutoFetch: true,
        password,
        worker,
        ...libraryData(),
      });
    } else {
      const bytes = await readFile(path);
      if (destroyed) throw aborted();
      // The caller does not keep these bytes: no copy needed.
      task = pdfjs.getDocument({ data: bytes, password, worker, ...libraryData() });
    }
    if (!own) return task.promise;
    endsWith(task, own);
    const doc = await task.promise;
    ownWorkers.add(doc);
    return doc;
  })();
  return {
    promise,
    async destroy() {
      destroyed = true;
      await task?.destroy();
      own?.destroy();
    },
  };
}

/**
 * The library leaves running a worker it was given: `worker` ends with the
 * document, whoever destroys it (a view's hold, or a run it outlived).
 */
function endsWith(task: pdfjs.PDFDocumentLoadingTask, worker: pdfjs.PDFWorker): void {
  const destroy = task.destroy.bind(task);
  task.destroy = async () => {
    try {
      await destroy();
    } finally {
      worker.destroy();
    }
  };
}

/**
 * The document at `path` opened with PDF.js, read from disk by range where the
 * host allows; the one another view holds or let go of lately while the file
 * is unchanged. destroy() lets go of it.
 */
export const takeDocument = createShelf({ open: (path) => openPdfFile(path), versionOf: hostFileVersion });

export const openDocument = (doc: DocumentRecord): PdfLoading => takeDocument(doc.full_path);

export { pdfjs };
