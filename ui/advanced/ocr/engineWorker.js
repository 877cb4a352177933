// The recognition library's worker, started on the engine the page compiled
// once: every worker of the program then shares its machine code, and the code
// the web view optimises while one worker reads is ready for the next, where a
// worker that compiles the engine itself starts again from the slowest code.
// A classic script, as the library's worker loads its parts with importScripts;
// its address names the engine's loader (core) and the library's worker (library).
'use strict';

const parts = new URL(self.location.href).searchParams;
const partAddress = (name) => new URL(parts.get(name), self.location.href).href;

// The page posts the compiled engine itself; the library's messages are plain records.
const engineModule = new Promise((resolve) => {
  // Listening before the library does, so the hand-over stops here.
  self.addEventListener('message', (event) => {
    if (!(event.data instanceof WebAssembly.Module)) return;
    event.stopImmediatePropagation();
    resolve(event.data);
  });
});

// Defines the engine's factory, TesseractCore, from its loader (the engine itself is the page's module).
importScripts(partAddress('core'));
const buildEngine = self.TesseractCore;

// The library takes a TesseractCore already defined and loads no core of its own.
self.TesseractCore = (options) =>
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

importScripts(partAddress('library'));
