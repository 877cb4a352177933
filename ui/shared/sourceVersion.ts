// Which file a tool's source was and how it stood when the tool read it: a
// file that another program replaced or saved since is never taken for the
// one whose pages the user saw, and never written over.
import { fileStat } from '../platform/host';

export interface FileVersion {
  dev: number;
  ino: number;
  size: number;
  mtime: number;
}

/** How the file at a path stands now; rejects when there is none. */
export type FileVersionOf = (path: string) => Promise<FileVersion>;

export const hostFileVersion: FileVersionOf = async (path) => {
  const { dev, ino, size, mtime } = await fileStat(path);
  return { dev, ino, size, mtime };
};

export const sameVersion = (a: FileVersion, b: FileVersion) => a.dev === b.dev && a.ino === b.ino && a.size === b.size && a.mtime === b.mtime;

export const changedSinceShownMessage = (name: string) =>
  `${name} has changed on disk since its pages were shown here. Open it again to see its pages as they are now; nothing was written.`;

export const changedSinceReadMessage = (path: string) =>
  `${path} was changed on disk by another program during this run, so it was not overwritten. Open it again to see it as it is now.`;

export type ShownRead = { bytes: Uint8Array; version: FileVersion } | { refusal: string };

/**
 * The source's bytes, refused when the file is not the one whose pages were
 * shown (`shown`) or changed while it was read.
 */
export async function readShownSource(
  path: string,
  name: string,
  shown: FileVersion,
  read: () => Promise<Uint8Array>,
  versionOf: FileVersionOf,
): Promise<ShownRead> {
  const version = await versionOf(path);
  const refusal = { refusal: changedSinceShownMessage(name) };
  if (!sameVersion(version, shown)) return refusal;
  const bytes = await read();
  if (!sameVersion(version, await versionOf(path))) return refusal;
  return { bytes, version };
}
