import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import { describe, expect, it } from 'vitest';
import { BUNDLED_LANGUAGES, ENGINE_FILES, engineLocations, languageDataAddress } from './engineFiles';

const PAGE = 'korvel://localhost/index.html';

describe('engine locations', () => {
  it.each([
    ['eng', 'korvel://localhost/ocr-engine/lang/eng.traineddata.gz'],
    ['fra', 'korvel://localhost/ocr-engine/lang/fra.traineddata.gz'],
    ['rus', 'korvel://localhost/tessdata/rus.traineddata'],
    ['chi_sim', 'korvel://localhost/tessdata/chi_sim.traineddata'],
  ])('reads the data of %s from the program itself', (language, address) => {
    const locations = engineLocations(language, PAGE);
    expect(locations).toMatchObject({
      workerPath: 'korvel://localhost/ocr-engine/worker.min.js',
      corePath: 'korvel://localhost/ocr-engine/tesseract-core-simd-lstm.wasm.js',
    });
    expect(languageDataAddress(locations, language)).toBe(address);
  });

  it('copies every served file from an installed package, under the served names', () => {
    const resolve = createRequire(import.meta.url).resolve;
    for (const { source } of ENGINE_FILES) expect(existsSync(resolve(source))).toBe(true);
    const { workerPath, corePath } = engineLocations('eng', PAGE);
    const served = ENGINE_FILES.map((file) => `korvel://localhost/${file.served}`);
    const data = BUNDLED_LANGUAGES.map((language) => languageDataAddress(engineLocations(language, PAGE), language));
    expect(served).toEqual([workerPath, corePath, ...data]);
  });
});
