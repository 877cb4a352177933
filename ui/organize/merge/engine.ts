// The engine worker's table for Merge, reading each source through the page when it reaches it.
import { mergePdfs, type MergeConfig } from './mergeEngine';

export const mergeEngines = {
  mergePdfs: (
    { names, config }: { names: string[]; config: Omit<MergeConfig, 'discardOriginals'> },
    { read }: { read(index: number): Promise<Uint8Array> },
  ) => mergePdfs(names.map((name, index) => ({ name, read: () => read(index) })), config),
};

export type MergeEngines = typeof mergeEngines;
