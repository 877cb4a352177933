// Whole files read through the host a slice at a time, the page's other work
// going on between slices: a manual of ten megabytes read at once held the
// window for half a second on a busy machine.
import type { OpenedFile } from './core';

/** Bytes read in one turn of the page. */
export const READ_SLICE = 1 << 20;

/** Calls `next` once the events already waiting have been handled, with no timer's delay. */
export function afterPendingEvents(next: () => void): void {
  const { port1, port2 } = new MessageChannel();
  port1.onmessage = () => {
    port1.close();
    next();
  };
  port2.postMessage(null);
}

const nextTurn = () => new Promise<void>((resolve) => afterPendingEvents(resolve));

/**
 * All of a file the host holds open, in one buffer of the page's own (so it
 * can be transferred); rejects with the host's kind of text when the file
 * turns out shorter or longer than it was when opened.
 */
export async function readWhole(file: OpenedFile, slice = READ_SLICE, turn: () => Promise<void> = nextTurn): Promise<Uint8Array> {
  const out = new Uint8Array(file.size);
  for (let at = 0; at < file.size; at += slice) {
    if (at > 0) await turn();
    const end = Math.min(file.size, at + slice);
    const part = file.read(at, end);
    if (part.byteLength !== end - at) throw 'failed to read file: it changed size while it was read';
    out.set(new Uint8Array(part), at);
  }
  if (file.read(file.size, file.size + 1).byteLength > 0) throw 'failed to read file: it changed size while it was read';
  return out;
}
