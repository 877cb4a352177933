import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { describe, expect, it } from 'vitest';
import { ENGINE_FILES, engineLocations } from './engineFiles';

const PAGE = 'korvel://localhost/index.html';

describe('engine locations', () => {
  it('serves worker, core and English data from the program itself', () => {
    expect(engineLocations('eng', PAGE)).toEqual({
      workerPath: 'korvel://localhost/ocr-engine/worker.min.js',
      corePath: 'korvel://localhost/ocr-engine/tesseract-core-simd-lstm.wasm.js',
      langPath: 'korvel://localhost/ocr-engine/lang',
    });
  });

  it.each(['deu', 'chi_sim'])('keeps code local and fetches the data of %s over TLS', (language) => {
    const { workerPath, corePath, langPath } = engineLocations(language, PAGE);
    expect([workerPath, corePath].every((path) => path.startsWith('korvel://localhost/'))).toBe(true);
    expect(langPath).toBe(`https://cdn.jsdelivr.net/npm/@tesseract.js-data/${language}/4.0.0_best_int`);
  });

  it('copies every served file from an installed package, under the served names', () => {
    const resolve = createRequire(import.meta.url).resolve;
    for (const { source } of ENGINE_FILES) expect(existsSync(resolve(source))).toBe(true);
    const { workerPath, corePath, langPath } = engineLocations('eng', PAGE);
    const served = ENGINE_FILES.map((file) => `korvel://localhost/${file.served}`);
    expect(served).toEqual([workerPath, corePath, `${langPath}/eng.traineddata.gz`]);
  });
});
