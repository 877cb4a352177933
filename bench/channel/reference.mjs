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

/** Per size, the medians of cat from the page cache (read) and cp + sync to disk (write). */
export function catAndCopyTimes(folder, sizes, runs) {
  const reference = {};
  for (const size of sizes) {
    const source = join(folder, `ref-${size}.bin`);
    writeFileSync(source, Buffer.alloc(size, 7));
    const cat = [];
    const copy = [];
    for (let i = 0; i < runs; i++) {
      cat.push(timed('sh', ['-c', `cat "${source}" > /dev/null`]));
      const target = join(folder, `ref-copy-${size}.bin`);
      copy.push(timed('sh', ['-c', `cp "${source}" "${target}" && sync "${target}"`]));
    }
    reference[size] = { read: median(cat), write: median(copy) };
  }
  return reference;
}
