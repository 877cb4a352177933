import { describe, expect, it } from 'vitest';
import type { OpenedFile } from './core';
import { readWhole } from './fileSlices';

/** A file held open as the host holds one; its length changes by `change` bytes at the read numbered `after`. */
function heldFile(bytes: Uint8Array, { change, after = Infinity }: { change?: number; after?: number } = {}) {
  let content = bytes;
  const reads: Array<[number, number]> = [];
  const file: OpenedFile = {
    size: bytes.length,
    read(begin, end) {
      reads.push([begin, end]);
      if (reads.length === after && change !== undefined) content = change < 0 ? content.subarray(0, content.length + change) : Uint8Array.from([...content, ...new Uint8Array(change)]);
      return content.slice(begin, Math.min(end, content.length)).buffer;
    },
    close() {},
  };
  return { file, reads };
}

const bytesOf = (length: number) => Uint8Array.from({ length }, (_, i) => (i * 7 + 3) % 256);

describe('reading a held file whole, a slice at a time', () => {
  it.each([
    ['shorter than a slice', 5],
    ['of whole slices', 12],
    ['with a shorter last slice', 13],
    ['empty', 0],
  ])('gives every byte of a file %s, in slices with a turn of the page between them', async (_, length) => {
    const { file, reads } = heldFile(bytesOf(length));
    let turns = 0;
    const read = await readWhole(file, 4, async () => void turns++);
    expect(read).toEqual(bytesOf(length));
    const slices = Math.ceil(length / 4);
    // Each slice, then the check that nothing follows.
    expect(reads).toEqual([...Array.from({ length: slices }, (_, i) => [i * 4, Math.min(length, i * 4 + 4)]), [length, length + 1]]);
    expect(turns).toBe(Math.max(0, slices - 1));
    // Its own buffer, whole: it can be handed to a worker.
    expect(read.byteOffset).toBe(0);
    expect(read.buffer.byteLength).toBe(length);
  });

  it.each([
    ['cut short while it is read', -6],
    ['grown while it is read', 3],
  ])('refuses a file %s', async (_, change) => {
    const { file } = heldFile(bytesOf(13), { change, after: 2 });
    await expect(readWhole(file, 4, async () => {})).rejects.toBe('failed to read file: it changed size while it was read');
  });
});
