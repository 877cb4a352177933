// For tests in Node: what the host's stat says about a path, from Node's own stat.
import { statSync } from 'node:fs';
import type { FileIdentity } from '../shared/outputPaths';
import type { FileVersion, FileVersionOf } from '../shared/sourceVersion';

/** Device and inode of the file the path leads to, links followed; null when there is none. */
export const nodeFileIdentity: FileIdentity = async (path) => {
  try {
    const { dev, ino } = statSync(path);
    return `${dev}:${ino}`;
  } catch {
    return null;
  }
};

/** What the host's stat gives for a version of the file, from Node's own stat. */
export const nodeFileVersion: FileVersionOf = async (path) => {
  const { dev, ino, size, mtimeMs } = statSync(path);
  return { dev, ino, size, mtime: Math.floor(mtimeMs) };
};

export const nodeFolderExists = async (path: string) => statSync(path, { throwIfNoEntry: false })?.isDirectory() === true;

/** A version for sources that are bytes in a test, not files: the same at every look. */
export const STILL: FileVersion = { dev: 1, ino: 1, size: 1, mtime: 1 };
