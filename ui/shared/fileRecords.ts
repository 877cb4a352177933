// Records the interface makes itself, for files added by a tool and for files it
// writes. `date` and `path` take the same form as the host's records.
import { fileStat, type DocumentRecord } from '../platform/host';

/** The open dialog's filter for PDF files. */
export const PDF_FILTERS = [{ name: 'PDF', extensions: ['pdf'] }];

/**
 * The file name of a path. A POSIX path (it starts with "/") is cut at its last
 * "/" only: "\" is an ordinary character of a Linux file name. Any other path
 * is cut after its last "\" or, failing that, its last "/"; a path with neither
 * is its own name; "Unknown" when nothing is left.
 */
export function fileNameOf(path: string): string {
  const separators = path.startsWith('/') ? ['/'] : ['\\', '/'];
  for (const separator of separators) {
    const at = path.lastIndexOf(separator);
    if (at >= 0 && at < path.length - 1) return path.slice(at + 1);
  }
  if (path !== '' && !path.includes('\\') && !path.includes('/')) return path;
  return 'Unknown';
}

/**
 * The path less its final component, as the host writes a record's folder
 * (POSIX paths: only "/" separates): /docs/a.pdf gives /docs, /a.pdf gives /,
 * a.pdf gives the empty text.
 */
export function folderText(path: string): string {
  const stripSeparators = (end: number) => {
    while (end > 0 && path[end - 1] === '/') end--;
    return end;
  };
  const componentBegin = (end: number) => {
    let begin = end;
    while (begin > 0 && path[begin - 1] !== '/') begin--;
    return begin;
  };

  let end = stripSeparators(path.length);
  let begin = componentBegin(end);
  while (end > 0 && path.slice(begin, end) === '.') {
    end = stripSeparators(begin);
    begin = componentBegin(end);
  }
  const name = path.slice(begin, end);
  if (name === '' || name === '..') return '';
  let folderEnd = stripSeparators(begin);
  // Only separators before the name: the root keeps one.
  if (begin > 0 && folderEnd === 0) folderEnd++;
  return path.slice(0, folderEnd);
}

/** A byte count in mebibytes with two decimals: 4,000 bytes show 0.00 MB. */
export const megabytesText = (bytes: number) => `${(bytes / 1048576).toFixed(2)} MB`;

const UNITS: Array<[shift: number, unit: string]> = [
  [30, 'GB'],
  [20, 'MB'],
  [10, 'KB'],
];

/**
 * A byte count as the host's records show it, so every record of the list reads
 * alike: whole bytes below 1 KiB, else one decimal of KB, MB or GB (powers of
 * 1024), a tie going to the even digit: 1,280 bytes show 1.2 KB.
 */
export function sizeText(bytes: number): string {
  const [shift, unit] = UNITS.find(([shift]) => bytes >= 2 ** shift) ?? [0, 'B'];
  if (shift === 0) return `${bytes} B`;
  // Tenths of the unit, rounded in whole numbers so no binary fraction is rounded twice.
  const scale = 2 ** shift;
  let tenths = Math.floor((bytes * 10) / scale);
  const twiceRest = 2 * (bytes * 10 - tenths * scale);
  if (twiceRest > scale || (twiceRest === scale && tenths % 2 === 1)) tenths++;
  return `${Math.floor(tenths / 10)}.${tenths % 10} ${unit}`;
}

/** A record for a file the interface adds or writes; never marked locked. */
export function makeFileRecord(
  fullPath: string,
  byteCount: number,
  { name = fileNameOf(fullPath), now = Date.now() }: { name?: string; now?: number } = {},
): DocumentRecord {
  return {
    name,
    size: sizeText(byteCount),
    date: String(now),
    path: folderText(fullPath),
    full_path: fullPath,
    is_locked: false,
  };
}

/**
 * Records for the picked paths not yet in `known`, in the picker's order, with
 * sizes from the host one after the other. A path whose size cannot be read is
 * left out ("Failed to stat" on the console).
 */
export async function recordsForNewPaths(paths: string[], known: DocumentRecord[]): Promise<DocumentRecord[]> {
  const listed = new Set(known.map((record) => record.full_path));
  const made: DocumentRecord[] = [];
  for (const path of paths) {
    if (listed.has(path)) continue;
    try {
      const { size } = await fileStat(path);
      made.push(makeFileRecord(path, size));
    } catch (error) {
      console.error('Failed to stat', path, error);
    }
  }
  return made;
}
