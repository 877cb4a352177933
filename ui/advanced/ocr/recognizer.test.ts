import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { engineLocations } from './engineFiles';
import { languageHint, missingLanguageMessage, stalledLanguageMessage, systemPackage } from './languagePacks';
import { OCR_LANGUAGES } from './languages';
import { handingEngine, languageData, isLanguageDataLayout, START_LIMIT_SECONDS, withStartLimit } from './recognizer';

const PAGE = 'korvel://localhost/index.html';
const SYSTEM_DATA = '/usr/share/tesseract-ocr/5/tessdata';
const INSTALLED = new Uint8Array(readFileSync(join(SYSTEM_DATA, 'rus.traineddata')));

describe('language data', () => {
  it.each([
    ['rus', 'Russian', 'tesseract-ocr-rus'],
    ['chi_sim', 'Chinese (Simplified)', 'tesseract-ocr-chi-sim'],
    ['afr', 'Afrikaans', 'tesseract-ocr-afr'],
  ])('names %s and its package when the data is missing', (code, name, pkg) => {
    expect(systemPackage(code)).toBe(pkg);
    expect(missingLanguageMessage(code)).toBe(`The ${name} language data is not installed. Install the package ${pkg} (sudo apt install ${pkg}), then try again.`);
    expect(languageHint(code)).toBe(`Select the primary language of the text in your document. Its language data comes from the system package ${pkg}.`);
  });

  it('tells where the data goes for a language no package provides', () => {
    expect(systemPackage('kur')).toBeNull();
    expect(missingLanguageMessage('kur')).toBe(
      'The Kurdish language data is not installed. Put kur.traineddata into /usr/share/tesseract-ocr/5/tessdata, then try again.',
    );
  });

  it('says the bundled languages are built in', () => {
    for (const code of ['eng', 'fra']) expect(languageHint(code)).toBe('Select the primary language of the text in your document. Its language data is built in.');
  });

  it('offers only languages whose data can come from the program or a system package', () => {
    const codes = OCR_LANGUAGES.map((language) => language.code);
    expect(codes.filter((code) => !['eng', 'fra'].includes(code) && systemPackage(code) === null)).toEqual(['kur']);
  });

  const answering = (status: number, data = new Uint8Array()) => {
    const cancel = vi.fn(async () => {});
    const fetchFile = vi.fn(
      async () => ({ status, ok: status >= 200 && status < 300, body: { cancel }, arrayBuffer: async () => data.slice().buffer }) as unknown as Response,
    );
    return { fetchFile, cancel };
  };

  it('reads the installed data at the host route once a run, shared by the recognizers started together, and the bundled data once', async () => {
    const { fetchFile } = answering(200, INSTALLED);
    const read = () => languageData('rus', engineLocations('rus', PAGE), fetchFile as unknown as typeof fetch);
    const together = await Promise.all([read(), read(), read()]);
    expect(fetchFile).toHaveBeenCalledTimes(1);
    expect(fetchFile).toHaveBeenCalledWith('korvel://localhost/tessdata/rus.traineddata');
    expect(together.every((bytes) => bytes.byteLength === INSTALLED.byteLength)).toBe(true);
    await read();
    expect(fetchFile).toHaveBeenCalledTimes(2);

    const bundled = answering(200, new Uint8Array([1, 2, 3]));
    const readBundled = () => languageData('fra', engineLocations('fra', PAGE), bundled.fetchFile as unknown as typeof fetch);
    expect(await readBundled()).toEqual(new Uint8Array([1, 2, 3]));
    await readBundled();
    expect(bundled.fetchFile).toHaveBeenCalledTimes(1);
    expect(bundled.fetchFile).toHaveBeenCalledWith('korvel://localhost/ocr-engine/lang/fra.traineddata');
  });

  const random = Uint8Array.from({ length: 4096 }, (_, i) => (i * 7919 + 13) % 251);
  const outOfOrder = INSTALLED.slice(0, 4 + 24 * 8);
  new DataView(outOfOrder.buffer).setBigInt64(4 + 23 * 8, 10n, true);
  it.each([
    ['empty', new Uint8Array()],
    ['cut short', INSTALLED.slice(0, INSTALLED.length / 2)],
    ['cut within its table of parts', INSTALLED.slice(0, 100)],
    ['random bytes', random],
    ['parts out of order', outOfOrder],
  ])('fails at once on installed data that is %s, naming the language as damaged', async (_, data) => {
    expect(isLanguageDataLayout(data)).toBe(false);
    const { fetchFile } = answering(200, data);
    await expect(languageData('rus', engineLocations('rus', PAGE), fetchFile as unknown as typeof fetch)).rejects.toThrow(
      'The Russian language data is damaged and cannot be read. Install the package tesseract-ocr-rus (sudo apt install tesseract-ocr-rus) again, then try again.',
    );
  });

  it('takes the layout of every installed language data file as sound', () => {
    const installed = readdirSync(SYSTEM_DATA).filter((name) => name.endsWith('.traineddata'));
    expect(installed.length).toBeGreaterThan(0);
    for (const name of installed) expect([name, isLanguageDataLayout(new Uint8Array(readFileSync(join(SYSTEM_DATA, name))))]).toEqual([name, true]);
  });

  it.each([
    [404, missingLanguageMessage('deu')],
    [500, `${missingLanguageMessage('deu')} (500)`],
  ])('fails on a %i with the language named', async (status, message) => {
    const { fetchFile, cancel } = answering(status);
    await expect(languageData('deu', engineLocations('deu', PAGE), fetchFile as unknown as typeof fetch)).rejects.toThrow(message);
    expect(cancel).toHaveBeenCalled();
    // A failed read is not kept: the next run reads again.
    await expect(languageData('deu', engineLocations('deu', PAGE), fetchFile as unknown as typeof fetch)).rejects.toThrow(message);
    expect(fetchFile).toHaveBeenCalledTimes(2);
  });
});

describe('withStartLimit', () => {
  afterEach(() => vi.useRealTimers());

  it('fails after the limit when the worker never gets ready, and ends it if it comes later', async () => {
    vi.useFakeTimers();
    let ready!: (worker: { terminate: () => Promise<void> }) => void;
    const terminate = vi.fn(async () => {});
    const limited = withStartLimit(new Promise<{ terminate: () => Promise<void> }>((resolve) => (ready = resolve)), START_LIMIT_SECONDS, stalledLanguageMessage('rus', 30));
    const outcome = limited.then(() => 'ready', (error: Error) => error.message);
    await vi.advanceTimersByTimeAsync(29_900);
    expect(await Promise.race([outcome, Promise.resolve('still waiting')])).toBe('still waiting');
    await vi.advanceTimersByTimeAsync(200);
    expect(await outcome).toBe(
      'The OCR engine did not get ready within 30 seconds while loading the Russian language data. Install the package tesseract-ocr-rus (sudo apt install tesseract-ocr-rus) again if it is damaged, then try again.',
    );
    ready({ terminate });
    await vi.advanceTimersByTimeAsync(0);
    expect(terminate).toHaveBeenCalledTimes(1);
  });

  it('hands over a worker that is ready in time and leaves it running', async () => {
    vi.useFakeTimers();
    const worker = { terminate: vi.fn(async () => {}) };
    const limited = withStartLimit(Promise.resolve(worker), START_LIMIT_SECONDS, 'late');
    expect(await limited).toBe(worker);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(worker.terminate).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe('handingEngine', () => {
  class StandInWorker {
    static made: StandInWorker[] = [];
    posted: unknown[] = [];
    constructor(readonly address: string) {
      StandInWorker.made.push(this);
    }
    postMessage(data: unknown) {
      this.posted.push(data);
    }
  }
  const handOver = { engine: new WebAssembly.Module(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0])), data: { address: 'eng.traineddata', bytes: new Uint8Array([1]) } };
  const standIn = () => {
    StandInWorker.made = [];
    return { Worker: StandInWorker as unknown as typeof Worker };
  };

  it("posts the engine and the data to the worker the start makes, before the start's own messages are answered, and puts the scope's Worker back", async () => {
    const scope = standIn();
    const library = { terminate: vi.fn(async () => {}) };
    const started = handingEngine(async () => {
      const worker = new scope.Worker('engine-worker.js') as unknown as StandInWorker;
      worker.postMessage({ action: 'load' });
      await Promise.resolve();
      return library;
    }, handOver, scope);
    expect(scope.Worker).toBe(StandInWorker);
    expect(await started).toBe(library);
    const [worker] = StandInWorker.made;
    expect(worker.address).toBe('engine-worker.js');
    expect(worker.posted).toEqual([{ action: 'load' }, handOver]);
    expect(library.terminate).not.toHaveBeenCalled();
  });

  it.each([0, 2])('fails when the start makes %i workers, and ends what it started', async (count) => {
    const scope = standIn();
    const library = { terminate: vi.fn(async () => {}) };
    const started = handingEngine(async () => {
      for (let i = 0; i < count; i++) new scope.Worker('engine-worker.js');
      return library;
    }, handOver, scope);
    await expect(started).rejects.toThrow(`The recognition engine could not be handed over (${count} workers started)`);
    await vi.waitFor(() => expect(library.terminate).toHaveBeenCalledTimes(1));
    expect(StandInWorker.made.flatMap((worker) => worker.posted)).toEqual([]);
  });

  it("puts the scope's Worker back when the start throws", () => {
    const scope = standIn();
    expect(() =>
      handingEngine(() => {
        throw new Error('no start');
      }, handOver, scope),
    ).toThrow('no start');
    expect(scope.Worker).toBe(StandInWorker);
  });
});
