// Page-side call function of the host's command channel. The transport itself
// is the host's page script (window.__KORVEL_INTERNALS__), injected before any
// page script runs; this module only gives it a typed face.

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** A host answer kept as an open file in the host, read by range. */
export interface OpenedFile {
  readonly size: number;
  /** The bytes [begin, end); fewer where the file ends sooner. */
  read(begin: number, end: number): ArrayBuffer;
  close(): void;
}

interface KorvelInternals {
  invoke(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  /** Only where the channel can keep files open (the message road). */
  openFile?: (cmd: string, args?: InvokeArgs) => Promise<OpenedFile>;
  metadata: { currentWindow: { label: string } };
}

declare global {
  interface Window {
    __KORVEL_INTERNALS__?: KorvelInternals;
  }
}

function internals(): KorvelInternals {
  const found = window.__KORVEL_INTERNALS__;
  if (!found) throw 'The host command channel is not available in this page';
  return found;
}

/**
 * Calls a host command. Resolves with parsed JSON, text, or an ArrayBuffer
 * (for byte answers); rejects with the host's plain error string.
 */
export function invoke<T = unknown>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  try {
    return internals().invoke(cmd, args, options) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

/**
 * Calls a host command whose answer is a file, keeping it open for reading by
 * range; resolves with null where the channel cannot keep files open.
 */
export function invokeOpenFile(cmd: string, args?: InvokeArgs): Promise<OpenedFile | null> {
  try {
    const open = internals().openFile;
    return open ? open(cmd, args) : Promise.resolve(null);
  } catch (error) {
    return Promise.reject(error);
  }
}

/** Label of the window this page runs in ("main" for the interface). */
export function currentWindowLabel(): string {
  return internals().metadata.currentWindow.label;
}
