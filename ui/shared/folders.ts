// Folder texts that tools write into: picked or typed paths, which may use
// "\" or "/". A folder text that holds a "\" keeps it as its separator,
// unless it is a path of this system (it starts with "/"): there only "/"
// separates, and a "\" is a character of a folder's name.
import { invoke } from '../platform/core';
import { fileStat } from '../platform/host';

const isSystemPath = (text: string) => text.startsWith('/');

/** "/" for a path of this system; else "\" when the folder text holds one, else "/". */
export const separatorOf = (folder: string) => (!isSystemPath(folder) && folder.includes('\\') ? '\\' : '/');

/** The folder and a file name, with no second separator when the folder ends in one. */
export function joinFolder(folder: string, name: string): string {
  const separator = separatorOf(folder);
  if (folder.endsWith(separator) || folder.endsWith('/')) return folder + name;
  return folder + separator + name;
}

/**
 * The text before the last separator: "/" in a path of this system, else the
 * last "\" or "/", whichever comes later; empty when there is none.
 */
export function parentFolder(path: string): string {
  const at = isSystemPath(path) ? path.lastIndexOf('/') : Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/'));
  return at < 0 ? '' : path.slice(0, at);
}

/** True when the path ends in ".pdf", in any case. */
export const isPdfPath = (path: string) => path.toLowerCase().endsWith('.pdf');

// The framework's codes for the user's documents and home folders.
const DOCUMENT_DIRECTORY = 6;
const HOME_DIRECTORY = 21;

/**
 * The user's documents folder. A host that does not know the documents code
 * is answered by the home folder's "Documents", the usual place of that folder.
 */
export async function documentsFolder(): Promise<string> {
  try {
    return await invoke<string>('plugin:path|resolve_directory', { directory: DOCUMENT_DIRECTORY });
  } catch {
    return invoke<string>('plugin:path|resolve_directory', { directory: HOME_DIRECTORY, path: 'Documents' });
  }
}

/**
 * The folder text, its separator and the name, the text joined as given: a
 * folder that already ends in a separator gets a second one.
 */
export const appendToFolder = (folder: string, name: string) => folder + separatorOf(folder) + name;

/** True when the path names a folder the host can see. */
export const folderExists = async (path: string) => (await fileStat(path).catch(() => null))?.isDirectory === true;
