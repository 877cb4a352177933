// A search of a document file, read whole and searched in a worker. One
// worker: searchers side by side in WebKit each ran several times slower, so
// together they took longer than one alone.
import { handOver, inWorker, type EngineCall } from '../../shared/engineCalls';
import { keptPassword } from '../../shared/pdfjs';
import { readFile } from '../../platform/host';
import type { SearchOptions } from './searchEngine';
import type { SearchEngines } from './searchWorker';

const searchWorker = inWorker<SearchEngines>(() => new Worker(new URL('./searchWorker.ts', import.meta.url), { type: 'module' }));

/** Every hit in the document file at `path`, read anew, unlocked with the password kept for it. */
export async function searchFile(path: string, input: string, options: SearchOptions, engine: EngineCall<SearchEngines> = searchWorker) {
  const source = await readFile(path);
  return engine('searchText', { source, password: keptPassword(path), input, options }, {}, handOver(source));
}
