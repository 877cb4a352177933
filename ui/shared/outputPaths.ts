// Checks made before a tool writes anything: no output may replace one of its
// sources, and no two outputs of one run may land on one file.
import { fileStat } from '../platform/host';

/**
 * The path with repeated separators, "." and ".." worked out by its text
 * ("/a//b/./c/../d.pdf" gives "/a/b/d.pdf"). Links are not followed here.
 */
export function normalPath(path: string): string {
  const absolute = path.startsWith('/');
  const parts: string[] = [];
  for (const part of path.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..' && parts.length > 0 && parts[parts.length - 1] !== '..') parts.pop();
    else if (part !== '..' || !absolute) parts.push(part);
  }
  return (absolute ? '/' : '') + parts.join('/');
}

/** Names the file a path leads to, links followed; null when there is no such file yet. */
export type FileIdentity = (path: string) => Promise<string | null>;

/** The host's device and inode of the file, or null when it cannot say (no file there). */
export const hostFileIdentity: FileIdentity = async (path) => {
  try {
    const { dev, ino } = await fileStat(path);
    return dev === undefined || ino === undefined ? null : `${dev}:${ino}`;
  } catch {
    return null;
  }
};

export const replacesSourceMessage = (path: string) =>
  `The output file ${path} is a source document and would be overwritten. Choose another name or folder; nothing was written.`;

export const sameOutputMessage = (path: string) =>
  `Two output files would be written to ${path}. Choose a name pattern that gives each file its own name; nothing was written.`;

const IDENTITIES_AT_ONCE = 64;

async function identitiesOf(paths: readonly string[], identity: FileIdentity): Promise<(string | null)[]> {
  const ids: (string | null)[] = [];
  for (let start = 0; start < paths.length; start += IDENTITIES_AT_ONCE)
    ids.push(...(await Promise.all(paths.slice(start, start + IDENTITIES_AT_ONCE).map(identity))));
  return ids;
}

/**
 * The refusal for outputs that would land on a source or on each other, or
 * null when every output has a place of its own. Paths are compared by their
 * worked-out text and, where the file exists, by what the host says it is.
 */
export async function outputClash(
  outputs: readonly string[],
  sources: readonly string[],
  identity: FileIdentity = hostFileIdentity,
): Promise<string | null> {
  const sourceKeys = new Set(sources.map(normalPath));
  const clash = outputs.find((output) => sourceKeys.has(normalPath(output)));
  if (clash !== undefined) return replacesSourceMessage(clash);
  const seen = new Set<string>();
  for (const output of outputs) {
    const key = normalPath(output);
    if (seen.has(key)) return sameOutputMessage(output);
    seen.add(key);
  }
  // Links and other spellings of one file: asked of the host a share at a
  // time, since it turns away calls beyond its queue (an answer of "no file"),
  // sources and outputs in the same shares.
  const uniqueSources = [...new Set(sources)];
  const ids = await identitiesOf([...uniqueSources, ...outputs], identity);
  const sourceIds = ids.slice(0, uniqueSources.length);
  const outputIds = ids.slice(uniqueSources.length);
  const sourceSet = new Set(sourceIds.filter((id) => id !== null));
  const outputSet = new Set<string>();
  for (const [i, id] of outputIds.entries()) {
    if (id === null) continue;
    if (sourceSet.has(id)) return replacesSourceMessage(outputs[i]);
    if (outputSet.has(id)) return sameOutputMessage(outputs[i]);
    outputSet.add(id);
  }
  return null;
}
