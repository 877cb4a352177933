// A search of a document file, read whole and searched in a worker. One
// worker: searchers side by side in WebKit each ran several times slower, so
// together they took longer than one alone.
import { handOver, type EngineCall } from '../../shared/engineCalls';
import { engineWorker } from '../../shared/engineWorker';
import { keptPassword } from '../../shared/pdfjs';
import { readFile } from '../../platform/host';
import type { SearchOptions } from './searchEngine';
import type { SearchEngines } from './engine';

const searchWorker = engineWorker<SearchEngines>('search');

/** Every hit in the document file at `path`, read anew, unlocked with the password kept for it. */
export async function searchFile(path: string, input: string, options: SearchOptions, engine: EngineCall<SearchEngines> = searchWorker) {
  const source = await readFile(path);
  return engine('searchText', { source, password: keptPassword(path), input, options }, {}, handOver(source));
}
