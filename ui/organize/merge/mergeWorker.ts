// Worker entry and its table: the merge, reading each source through the page when it reaches it.
import { serveInWorker } from '../../shared/engineCalls';
import { mergePdfs, type MergeConfig } from './mergeEngine';

export const mergeEngines = serveInWorker({
  mergePdfs: (
    { names, config }: { names: string[]; config: Omit<MergeConfig, 'discardOriginals'> },
    { read }: { read(index: number): Promise<Uint8Array> },
  ) => mergePdfs(names.map((name, index) => ({ name, read: () => read(index) })), config),
});

export type MergeEngines = typeof mergeEngines;
