// The file channel in the real program under Xvfb, on both roads (user
// messages through the program's web-process extension, and the URI scheme it
// falls back to), next to the reference tools in the same run:
// - plugin:fs|read_file and plugin:fs|write_file of 25 and 100 MB files, against
//   cat (read) and cp + sync (write, which also reaches the disk);
// - many small writes (50 KB, the size of a split's chunk), against cp + sync;
// - the first page of a 100 MB document drawn in the viewer, against pdftoppm
//   drawing page 1 of the same file.
//   node bench/channel/run.mjs [RUNS]   (after scripts/setup.sh; starts its own X server)
import { execFileSync } from 'node:child_process';
import { statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHeavyDocument } from '../../tests/fixtures/channel/make.mjs';
import { launchApp, privateDisplay, scratchFolder } from '../../tests/e2e/harness.mjs';
import { median } from '../support.mjs';
import { catAndCopyTimes, timed } from './reference.mjs';

const runs = Number(process.argv[2] ?? 5);
const sizes = [25e6, 100e6];
const roads = [
  { road: 'message', env: {} },
  { road: 'scheme', env: { KORVEL_WEB_CHANNEL: 'off' } },
];
const folder = scratchFolder('korvel-channel-bench-');
const mbps = (bytes, ms) => bytes / 1e6 / (ms / 1000);

// The references, per size: cat from the page cache, cp + sync to disk.
const reference = catAndCopyTimes(folder, sizes, runs);

const small = 50e3;
const smallSource = join(folder, 'ref-small.bin');
writeFileSync(smallSource, Buffer.alloc(small, 3));
const smallRuns = runs * 6;
const smallReference = [];
for (let i = 0; i < smallRuns; i++) {
  const target = join(folder, `ref-small-${i}.bin`);
  smallReference.push(timed('sh', ['-c', `cp "${smallSource}" "${target}" && sync "${target}"`]));
}

const heavy = await makeHeavyDocument(join(folder, 'heavy.pdf'), 300, 100);
const heavySize = statSync(heavy).size;
const poppler = [];
for (let i = 0; i < runs; i++)
  poppler.push(timed('pdftoppm', ['-f', '1', '-l', '1', '-r', '72', '-png', heavy, join(folder, 'page')]));

const rows = [];
const smallWrites = {};
const firstPage = {};
const screen = await privateDisplay();
try {
  for (const { road, env } of roads) {
    const app = await launchApp({ env: { DISPLAY: screen.display, ...env } });
    try {
      await app.waitUntilShown();
      for (const size of sizes) {
        const path = join(folder, `${road}-${size}.bin`);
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
        rows.push({ road, size, read: median(reads), write: median(writes) });
      }

      smallWrites[road] = await app.evaluate(
        `const [folder, size, count] = args;
         const host = window.__KORVEL_INTERNALS__;
         const bytes = new Uint8Array(size).fill(3);
         const times = [];
         for (let i = 0; i < count; i++) {
           const path = folder + '/small-' + i + '.pdf';
           const t = performance.now();
           await host.invoke('plugin:fs|write_file', bytes, { headers: { path: encodeURIComponent(path), options: '{}' } });
           times.push(performance.now() - t);
         }
         return times.sort((a, b) => a - b)[Math.floor(count / 2)];`,
        [scratchFolder('korvel-channel-small-'), small, smallRuns],
      );

      // Page-side clock: from the loading view's first appearance to page 1 drawn.
      await app.execute(`window.__bench = { start: 0, drawn: 0 };
        new MutationObserver(() => {
          if (document.querySelector('[data-testid=viewer-loading]') && !__bench.start) __bench.start = performance.now();
          if (__bench.start && !__bench.drawn && document.querySelector('[data-page-box="1"][data-rendered=true]')) __bench.drawn = performance.now();
        }).observe(document.body, { subtree: true, childList: true, attributes: true });`);
      const copies = [heavy, join(folder, `${road}-heavy-copy.pdf`)];
      execFileSync('cp', copies);
      await app.importDocuments(copies);
      const drawn = [];
      for (let i = 0; i < runs; i++) {
        drawn.push(await app.waitFor(`return __bench.drawn && __bench.drawn - __bench.start;`, { timeout: 120000 }));
        if (i === runs - 1) break;
        await app.execute(`__bench.start = 0; __bench.drawn = 0;`);
        await app.pickDocument(i % 2 ? 'heavy.pdf' : `${road}-heavy-copy.pdf`);
      }
      firstPage[road] = median(drawn);
    } finally {
      await app.quit();
    }
  }
} finally {
  screen.stop();
}

console.log(`medians over ${runs} runs`);
for (const { road, size, read, write } of rows) {
  const ref = reference[size];
  const mb = `${size / 1e6} MB`;
  console.log(
    `${road.padEnd(7)} read_file  ${mb.padStart(6)}: ${read.toFixed(0).padStart(5)} ms = ${mbps(size, read).toFixed(0).padStart(5)} MB/s` +
      `  | cat          ${ref.read.toFixed(0).padStart(4)} ms = ${mbps(size, ref.read).toFixed(0).padStart(5)} MB/s | ratio ${(read / ref.read).toFixed(2)}`,
  );
  console.log(
    `${road.padEnd(7)} write_file ${mb.padStart(6)}: ${write.toFixed(0).padStart(5)} ms = ${mbps(size, write).toFixed(0).padStart(5)} MB/s` +
      `  | cp + sync    ${ref.write.toFixed(0).padStart(4)} ms = ${mbps(size, ref.write).toFixed(0).padStart(5)} MB/s | ratio ${(write / ref.write).toFixed(2)}`,
  );
}
for (const road of roads.map((r) => r.road)) {
  const [small, large] = sizes.map((size) => rows.find((r) => r.road === road && r.size === size));
  console.log(
    `${road} growth from ${sizes[0] / 1e6} to ${sizes[1] / 1e6} MB (x${sizes[1] / sizes[0]}): read x${(large.read / small.read).toFixed(1)}, write x${(large.write / small.write).toFixed(1)}`,
  );
}
const smallRef = median(smallReference);
console.log(`write_file of ${small / 1e3} KB, median of ${smallRuns}: cp + sync ${smallRef.toFixed(1)} ms (two process starts included)`);
for (const road of Object.keys(smallWrites))
  console.log(`  ${road.padEnd(7)} road: ${smallWrites[road].toFixed(1).padStart(5)} ms | ratio ${(smallWrites[road] / smallRef).toFixed(2)}`);
const p = median(poppler);
console.log(`first page of a ${(heavySize / 1e6).toFixed(0)} MB, 300-page document: pdftoppm ${p.toFixed(0)} ms (process start included)`);
for (const road of Object.keys(firstPage))
  console.log(`  viewer, ${road.padEnd(7)} road: ${firstPage[road].toFixed(0).padStart(5)} ms | ratio to pdftoppm ${(firstPage[road] / p).toFixed(2)}`);
