// The recognition library's worker, started on the engine the page compiled
// once: every worker of the program then shares its machine code, and the code
// the web view optimises while one worker reads is ready for the next, where a
// worker that compiles the engine itself starts again from the slowest code.
// A classic script, as the library's worker loads its parts with importScripts;
// its address names the engine's loader (core) and the library's worker (library).
'use strict';

/**
 * @typedef {{ instantiateWasm?: (imports: WebAssembly.Imports, done: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void) => object }} EngineOptions
 * @typedef {(options: EngineOptions) => Promise<unknown>} EngineFactory
 */
const worker = /** @type {EventTarget & { location: Location, importScripts(address: string): void, TesseractCore?: EngineFactory }} */ (
  /** @type {unknown} */ (self)
);

const parts = new URL(worker.location.href).searchParams;
/** @param {string} name */
const partAddress = (name) => new URL(parts.get(name) ?? '', worker.location.href).href;

// The page posts the compiled engine itself; the library's messages are plain records.
/** @type {Promise<WebAssembly.Module>} */
const engineModule = new Promise((resolve) => {
  // Listening before the library does, so the hand-over stops here.
  worker.addEventListener('message', (event) => {
    const { data } = /** @type {MessageEvent} */ (event);
    if (!(data instanceof WebAssembly.Module)) return;
    event.stopImmediatePropagation();
    resolve(data);
  });
});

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
