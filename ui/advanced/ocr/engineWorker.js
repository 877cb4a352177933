// The recognition library's worker, started on the engine the page compiled
// once: every worker of the program then shares its machine code, and the code
// the web view optimises while one worker reads is ready for the next, where a
// worker that compiles the engine itself starts again from the slowest code.
// The language data comes from the page too: each read through the host costs
// far more than a copy.
// A classic script, as the library's worker loads its parts with importScripts;
// its address names the engine's loader (core) and the library's worker (library).
'use strict';

/**
 * @typedef {{ instantiateWasm?: (imports: WebAssembly.Imports, done: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void) => object }} EngineOptions
 * @typedef {(options: EngineOptions) => Promise<unknown>} EngineFactory
 * @typedef {{ engine: WebAssembly.Module, data: { address: string, bytes: Uint8Array<ArrayBuffer> } }} HandOver
 */
const worker = /** @type {EventTarget & { location: Location, importScripts(address: string): void, fetch: typeof fetch, TesseractCore?: EngineFactory }} */ (
  /** @type {unknown} */ (self)
);

const parts = new URL(worker.location.href).searchParams;
/** @param {string} name */
const partAddress = (name) => new URL(parts.get(name) ?? '', worker.location.href).href;

// The page posts the compiled engine and the language data it read; the library's messages are plain records.
/** @type {Promise<HandOver>} */
const handOver = new Promise((resolve) => {
  // Listening before the library does, so the hand-over stops here.
  worker.addEventListener('message', (event) => {
    const { data } = /** @type {MessageEvent} */ (event);
    if (!(data?.engine instanceof WebAssembly.Module)) return;
    event.stopImmediatePropagation();
    resolve(data);
  });
});
const engineModule = handOver.then(({ engine }) => engine);

// The library fetches the language data; it gets the page's copy instead of
// reading it again through the host (once: the copy is then let go).
const ownFetch = worker.fetch.bind(worker);
/** @type {HandOver['data'] | null} */
let handedData = null;
handOver.then(({ data }) => (handedData = data));
/** @type {typeof fetch} */
worker.fetch = async (input, init) => {
  await handOver;
  const data = handedData;
  if (data && String(input) === data.address) {
    handedData = null;
    return new Response(data.bytes);
  }
  return ownFetch(input, init);
};

// Defines the engine's factory, TesseractCore, from its loader.
worker.importScripts(partAddress('core'));
const buildEngine = /** @type {EngineFactory} */ (worker.TesseractCore);

// The library takes a TesseractCore already defined and loads no core of its own.
/** @type {EngineFactory} */
worker.TesseractCore = (options) =>
  engineModule.then(
    (module) =>
      new Promise((resolve, reject) => {
        buildEngine({
          ...options,
          instantiateWasm(imports, done) {
            WebAssembly.instantiate(module, imports).then((instance) => done(instance, module), reject);
            return {};
          },
        }).then(resolve, reject);
      }),
  );

worker.importScripts(partAddress('library'));
