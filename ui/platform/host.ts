// Typed wrappers over the host commands the interface uses.
import { currentWindowLabel, invoke, invokeOpenFile, type OpenedFile } from './core';
import { readWhole } from './fileSlices';

export type { OpenedFile };

/** A file as the host describes it; `full_path` is its identity everywhere. */
export interface DocumentRecord {
  name: string;
  size: string;
  date: string;
  path: string;
  full_path: string;
  is_locked: boolean;
}

export interface PickerFilter {
  name: string;
  extensions: string[];
}

export interface PickerOptions {
  multiple?: boolean;
  directory?: boolean;
  title?: string;
  filters?: PickerFilter[];
  defaultPath?: string;
}

// The framework's code for the temporary folder.
const TEMP_DIRECTORY = 12;

export const fileMetadata = (paths: string[]) =>
  invoke<DocumentRecord[]>('get_file_metadata', { paths });

/** The files named on the program's command line; given once, later calls get none. */
export const launchFiles = () => invoke<string[]>('get_launch_files', {});

export const scanFolderForPdfs = (folderPath: string) =>
  invoke<DocumentRecord[]>('scan_folder_for_pdfs', { folderPath });

/**
 * The whole file. Its buffer is the page's own, so it can be transferred to a
 * worker. Where the host can hold the file open it is read a slice at a time,
 * and the window answers meanwhile.
 */
export async function readFile(path: string): Promise<Uint8Array> {
  const file = await openFile(path);
  if (!file) return new Uint8Array(await invoke<ArrayBuffer>('plugin:fs|read_file', { path }));
  try {
    return await readWhole(file);
  } finally {
    file.close();
  }
}

/**
 * The file held open by the host for reading by range, or null where the
 * channel cannot do that (then read it whole with readFile).
 */
export const openFile = (path: string) => invokeOpenFile('plugin:fs|read_file', { path });

/** Creates or replaces the file whole; a failed write leaves the old file in place. */
export async function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  await invoke('plugin:fs|write_file', bytes, {
    headers: { path: encodeURIComponent(path), options: JSON.stringify({}) },
  });
}

export interface FileStat {
  size: number;
  /** Device and inode: equal for two paths that name one file. */
  dev: number;
  ino: number;
  /** Last change of the contents, in milliseconds since 1970. */
  mtime: number;
  isDirectory: boolean;
}

export const fileStat = (path: string) => invoke<FileStat>('plugin:fs|stat', { path });

export const pathExists = (path: string) => invoke<boolean>('plugin:fs|exists', { path });

export async function makeFolder(path: string): Promise<void> {
  await invoke('plugin:fs|mkdir', { path, options: { recursive: true } });
}

export const tempFolder = () =>
  invoke<string>('plugin:path|resolve_directory', { directory: TEMP_DIRECTORY });

export const joinPath = (...paths: string[]) => invoke<string>('plugin:path|join', { paths });

/** null when cancelled; one path, or a list when `multiple` is set. */
export function openDialog(options: PickerOptions & { multiple: true }): Promise<string[] | null>;
export function openDialog(options?: PickerOptions): Promise<string | null>;
export function openDialog(options: PickerOptions = {}): Promise<string | string[] | null> {
  return invoke('plugin:dialog|open', { options });
}

export const saveDialog = (options: PickerOptions = {}) =>
  invoke<string | null>('plugin:dialog|save', { options });

const windowCommand = <T = void>(command: string) =>
  invoke<T>(`plugin:window|${command}`, { label: currentWindowLabel() });

export const appWindow = {
  minimize: () => windowCommand('minimize'),
  maximize: () => windowCommand('maximize'),
  unmaximize: () => windowCommand('unmaximize'),
  isMaximized: () => windowCommand<boolean>('is_maximized'),
  close: () => windowCommand('close'),
};
