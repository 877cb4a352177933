// For tests in Node: what the host's stat says about a path, from Node's own stat.
import { statSync } from 'node:fs';
import type { FileIdentity } from '../shared/outputPaths';

/** Device and inode of the file the path leads to, links followed; null when there is none. */
export const nodeFileIdentity: FileIdentity = async (path) => {
  try {
    const { dev, ino } = statSync(path);
    return `${dev}:${ino}`;
  } catch {
    return null;
  }
};
