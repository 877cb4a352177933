import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { describe, expect, it, vi } from 'vitest';
import { BUNDLED_LANGUAGES, ENGINE_FILES, ENGINE_FOLDER, ENGINE_WORKER_FILE, ENGINE_WORKER_SOURCE, engineLocations, languageDataAddress } from './engineFiles';

const PAGE = 'korvel://localhost/index.html';

describe('engine locations', () => {
  it.each([
    ['eng', 'korvel://localhost/ocr-engine/lang/eng.traineddata'],
    ['fra', 'korvel://localhost/ocr-engine/lang/fra.traineddata'],
    ['rus', 'korvel://localhost/tessdata/rus.traineddata'],
    ['chi_sim', 'korvel://localhost/tessdata/chi_sim.traineddata'],
  ])('reads the data of %s from the program itself', (language, address) => {
    const locations = engineLocations(language, PAGE);
    expect(locations).toMatchObject({
      workerPath: 'korvel://localhost/ocr-engine/engine-worker.js?core=tesseract-core-simd-lstm.js&library=worker.min.js',
      corePath: 'korvel://localhost/ocr-engine/tesseract-core-simd-lstm.js',
      enginePath: 'korvel://localhost/ocr-engine/tesseract-core-simd-lstm.wasm',
    });
    expect(languageDataAddress(locations, language)).toBe(address);
  });

  it('serves every file the worker loads, copied from an installed package, and the worker script from the source tree', () => {
    const resolve = createRequire(import.meta.url).resolve;
    for (const { source } of ENGINE_FILES) expect(existsSync(resolve(source))).toBe(true);
    expect(existsSync(ENGINE_WORKER_SOURCE)).toBe(true);
    const { workerPath, corePath, enginePath } = engineLocations('eng', PAGE);
    const parts = new URL(workerPath).searchParams;
    const served = ENGINE_FILES.map((file) => `korvel://localhost/${file.served}`);
    const data = BUNDLED_LANGUAGES.map((language) => languageDataAddress(engineLocations(language, PAGE), language));
    const partAddress = (name: string) => new URL(parts.get(name)!, workerPath).href;
    expect(served.sort()).toEqual([partAddress('library'), partAddress('core'), enginePath, ...data].sort());
    expect(partAddress('core')).toBe(corePath);
    expect(new URL(workerPath).pathname).toBe(`/${ENGINE_FOLDER}/${ENGINE_WORKER_FILE}`);
  });
});

// An empty module, and one that needs an import it is not given.
const EMPTY_MODULE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0]);
const NEEDS_IMPORT = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 2, 7, 1, 1, 97, 1, 98, 0, 0]);

const DATA_ADDRESS = 'korvel://localhost/ocr-engine/lang/eng.traineddata';
const DATA = new Uint8Array([4, 0, 0, 0]);
const handOver = (engine: WebAssembly.Module) => ({ engine, data: { address: DATA_ADDRESS, bytes: DATA } });

/** Runs the worker script in a stand-in worker scope; the library's parts are stand-ins too. */
function startWorkerScript() {
  const loaded: string[] = [];
  const libraryMessages: unknown[] = [];
  const factory = vi.fn(async (options: { instantiateWasm(imports: object, done: (instance: WebAssembly.Instance, module: WebAssembly.Module) => void): object }) => {
    const instance = await new Promise<[WebAssembly.Instance, WebAssembly.Module]>((resolve) => options.instantiateWasm({}, (...got) => resolve(got)));
    return { built: options, instance };
  });
  const fetched: string[] = [];
  const scope = Object.assign(new EventTarget(), {
    location: { href: engineLocations('eng', PAGE).workerPath },
    fetch: async (address: string) => (fetched.push(address), new Response('from the host')),
    TesseractCore: undefined as unknown,
    importScripts: (address: string) => {
      loaded.push(address);
      if (address.endsWith('/tesseract-core-simd-lstm.js')) scope.TesseractCore = factory;
      else scope.addEventListener('message', (event) => libraryMessages.push((event as MessageEvent).data));
    },
  });
  new Function('self', readFileSync(ENGINE_WORKER_SOURCE, 'utf8'))(scope);
  const post = (data: unknown) => scope.dispatchEvent(new MessageEvent('message', { data }));
  return { scope, loaded, fetched, libraryMessages, factory, post, core: scope.TesseractCore as (options: object) => Promise<{ built: object; instance: unknown[] }> };
}

describe('the engine worker script', () => {
  it('loads the core and then the library named in its address, and builds the engine on the module the page posts', async () => {
    const { loaded, libraryMessages, factory, post, core } = startWorkerScript();
    expect(loaded).toEqual(['korvel://localhost/ocr-engine/tesseract-core-simd-lstm.js', 'korvel://localhost/ocr-engine/worker.min.js']);
    const progress = () => {};
    const built = core({ TesseractProgress: progress });
    post({ action: 'load', jobId: 'j1' });
    const module = new WebAssembly.Module(EMPTY_MODULE);
    post(handOver(module));
    const { built: options, instance } = await built;
    // The library's own messages reach it; the module does not.
    expect(libraryMessages).toEqual([{ action: 'load', jobId: 'j1' }]);
    expect(factory).toHaveBeenCalledTimes(1);
    expect(options).toMatchObject({ TesseractProgress: progress });
    expect(instance[0]).toBeInstanceOf(WebAssembly.Instance);
    expect(instance[1]).toBe(module);
  });

  it('fails the engine build when the module cannot be instantiated', async () => {
    const { post, core } = startWorkerScript();
    const built = core({});
    post(handOver(new WebAssembly.Module(NEEDS_IMPORT)));
    await expect(built).rejects.toThrow();
  });

  it("answers the library's first read of the language data with the page's copy, and every other read from the host", async () => {
    const { scope, fetched, post } = startWorkerScript();
    const reading = scope.fetch(DATA_ADDRESS);
    post(handOver(new WebAssembly.Module(EMPTY_MODULE)));
    expect(new Uint8Array(await (await reading).arrayBuffer())).toEqual(DATA);
    expect(fetched).toEqual([]);
    expect(await (await scope.fetch(DATA_ADDRESS)).text()).toBe('from the host');
    expect(await (await scope.fetch('korvel://localhost/other')).text()).toBe('from the host');
    expect(fetched).toEqual([DATA_ADDRESS, 'korvel://localhost/other']);
  });
});
