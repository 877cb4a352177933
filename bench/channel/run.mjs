// Throughput of plugin:fs|read_file and plugin:fs|write_file through the real
// command channel, with a 50 MB file, in the real program under Xvfb.
//   node bench/channel/run.mjs [RUNS]   (after scripts/setup.sh; starts its own X server)
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { launchApp, privateDisplay, scratchFolder } from '../../tests/e2e/harness.mjs';
import { median } from '../support.mjs';

const runs = Number(process.argv[2] ?? 5);
const size = 50 * 1000 * 1000;

const screen = await privateDisplay();
const app = await launchApp({ env: { DISPLAY: screen.display } });
try {
  const path = join(scratchFolder(), 'big.bin');
  const writes = [];
  const reads = [];
  for (let i = 0; i < runs; i++) {
    const [write, read] = await app.evaluate(
      `const [path, size] = args;
       const bytes = new Uint8Array(size);
       for (let i = 0; i < size; i += 4096) bytes[i] = i & 255;
       const host = window.__KORVEL_INTERNALS__;
       let t = performance.now();
       await host.invoke('plugin:fs|write_file', bytes, { headers: { path: encodeURIComponent(path), options: '{}' } });
       const write = performance.now() - t;
       t = performance.now();
       const back = await host.invoke('plugin:fs|read_file', { path });
       const read = performance.now() - t;
       if (back.byteLength !== size) throw 'short read';
       return [write, read];`,
      [path, size],
    );
    if (statSync(path).size !== size) throw new Error('short write');
    writes.push(write);
    reads.push(read);
  }
  const mbps = (ms) => (size / 1e6 / (ms / 1000)).toFixed(1);
  console.log(`write_file 50 MB: median ${median(writes).toFixed(0)} ms = ${mbps(median(writes))} MB/s over ${runs} runs`);
  console.log(`read_file  50 MB: median ${median(reads).toFixed(0)} ms = ${mbps(median(reads))} MB/s over ${runs} runs`);
} finally {
  await app.quit();
  screen.stop();
}
