// The reference tools the channel benchmarks measure beside the program.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { median } from '../support.mjs';

/** Milliseconds one run of the command took. */
export function timed(command, args) {
  const t = process.hrtime.bigint();
  execFileSync(command, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  return Number(process.hrtime.bigint() - t) / 1e6;
}

/** A file of `size` bytes to time the references on. */
export function referenceSource(folder, size) {
  const source = join(folder, `ref-${size}.bin`);
  writeFileSync(source, Buffer.alloc(size, 7));
  return source;
}

/** Milliseconds of one cat of source from the page cache, and of one cp + sync of it to disk. */
export const catTime = (source) => timed('sh', ['-c', `cat "${source}" > /dev/null`]);
export const copyTime = (source) => timed('sh', ['-c', `cp "${source}" "${source}.copy" && sync "${source}.copy"`]);

/** Per size, the medians of cat from the page cache (read) and cp + sync to disk (write). */
export function catAndCopyTimes(folder, sizes, runs) {
  const reference = {};
  for (const size of sizes) {
    const source = referenceSource(folder, size);
    const cat = [];
    const copy = [];
    for (let i = 0; i < runs; i++) {
      cat.push(catTime(source));
      copy.push(copyTime(source));
    }
    reference[size] = { read: median(cat), write: median(copy) };
  }
  return reference;
}
