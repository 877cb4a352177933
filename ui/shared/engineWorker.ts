// Engine calls from the page: every tool's engines run in one worker module,
// each caller starting its own workers of it and naming its table.
import { inWorker, KEPT_FOR_MS, type EngineTable, type ErrorKinds, type WorkerCall } from './engineCalls';
import type { EngineTableName } from './engineTables';

// A worker script of its own, bundled apart from the page: naming it imports nothing here.
const startEngineWorker = () => new Worker(new URL('../engines/worker.ts', import.meta.url), { type: 'module' });

/** Calls of table T, which the engine worker serves as `table`. */
export const engineWorker = <T extends EngineTable>(table: EngineTableName, kinds: ErrorKinds = {}): WorkerCall<T> =>
  inWorker<T>(startEngineWorker, kinds, KEPT_FOR_MS, table);
