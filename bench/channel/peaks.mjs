// What one read_file and one write_file of a large file add at their peak to
// the host's and the web process's memory, on both roads, and how long they
// take next to cat (read) and cp + sync (write) of the same size, each timed
// just before the program's call (a loaded machine changes from minute to minute).
//   node bench/channel/peaks.mjs [MB ...]   (default 100 1000; starts its own X server)
//   BENCH_RUNS (3), BENCH_ROADS (message,scheme)
// Peaks are the processes' VmHWM after the call, reset to the resident size
// just before it (/proc/PID/clear_refs), less that resident size.
import { readdirSync, readFileSync, statSync, writeFileSync, unlinkSync } from 'node:fs';
import { join } from 'node:path';
import { launchApp, privateDisplay, programPids, scratchFolder } from '../../tests/e2e/harness.mjs';
import { median } from '../support.mjs';
import { catTime, copyTime, referenceSource } from './reference.mjs';

const sizes = (process.argv.length > 2 ? process.argv.slice(2).map(Number) : [100, 1000]).map((mb) => mb * 1e6);
const runs = Number(process.env.BENCH_RUNS ?? 3);
// The scheme road reads at about 35 MB/s: past this a call outlasts WebDriver's script limit.
const schemeLimit = 300e6;
const roads = [
  { road: 'message', env: {} },
  { road: 'scheme', env: { KORVEL_WEB_CHANNEL: 'off' } },
].filter(({ road }) => (process.env.BENCH_ROADS ?? 'message,scheme').split(',').includes(road));
const folder = scratchFolder('korvel-peaks-');
const MB = (kb) => kb / 1024;

function status(pid, field) {
  const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith(field + ':'));
  return Number(line.split(/\s+/)[1]);
}

// The web processes started for this launch: they carry its host log in their environment.
function webPids(app) {
  return readdirSync('/proc').filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('WebKitWebProcess') &&
        readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`KORVEL_HOST_LOG=${app.logFile}`);
    } catch {
      return false;
    }
  });
}

// Runs work and answers how many MB each process's peak rose above where it stood.
async function peaks(pids, work) {
  const before = pids.map((pid) => {
    writeFileSync(`/proc/${pid}/clear_refs`, '5');
    return status(pid, 'VmRSS');
  });
  const value = await work();
  return { value, added: pids.map((pid, i) => MB(status(pid, 'VmHWM') - before[i])) };
}

const sources = Object.fromEntries(sizes.map((size) => [size, referenceSource(folder, size)]));

const rows = [];
const screen = await privateDisplay();
try {
  for (const { road, env } of roads) {
    const app = await launchApp({ env: { DISPLAY: screen.display, ...env } });
    try {
      // Once the main window shows, the splash and its web process are gone.
      await app.waitUntilShown();
      const [host] = programPids(app);
      const web = webPids(app);
      // The web process that shows the main window is the largest.
      const page = web.sort((a, b) => status(b, 'VmRSS') - status(a, 'VmRSS'))[0];
      // Runs an async body in the page without WebDriver's 30 s script limit.
      const call = async (body, args) => {
        await app.execute(
          `const args = arguments[0];
           window.__result = undefined;
           (async () => { ${body} })().then((v) => (window.__result = { v }), (e) => (window.__result = { e: String(e) }));`,
          [args],
        );
        const result = await app.waitFor('return window.__result;', { timeout: 600000 });
        if (result.e) throw new Error(result.e);
        return result.v;
      };
      for (const size of sizes.filter((s) => road !== 'scheme' || s <= schemeLimit)) {
        const path = join(folder, `${road}-${size}.bin`);
        const writes = [];
        const reads = [];
        const copies = [];
        const cats = [];
        let writePeak;
        let readPeak;
        for (let i = 0; i < runs; i++) {
          await app.evaluate(
            `window.__bytes = new Uint8Array(args[0]);
             for (let i = 0; i < args[0]; i += 4096) __bytes[i] = i & 255;`,
            [size],
          );
          copies.push(copyTime(sources[size]));
          const w = await peaks([host, page], () =>
            call(
              `const t = performance.now();
               await window.__KORVEL_INTERNALS__.invoke('plugin:fs|write_file', __bytes, { headers: { path: encodeURIComponent(args[0]) } });
               window.__bytes = null;
               return performance.now() - t;`,
              [path],
            ),
          );
          if (statSync(path).size !== size) throw new Error('short write');
          await app.evaluate(`if (window.gc) gc(); await new Promise((r) => setTimeout(r, 500));`);
          cats.push(catTime(sources[size]));
          const r = await peaks([host, page], () =>
            call(
              `const t = performance.now();
               window.__back = await window.__KORVEL_INTERNALS__.invoke('plugin:fs|read_file', { path: args[0] });
               if (__back.byteLength !== args[1]) throw 'short read';
               return performance.now() - t;`,
              [path, size],
            ),
          );
          await app.evaluate(`window.__back = null; await new Promise((r) => setTimeout(r, 500));`);
          writes.push(w.value);
          reads.push(r.value);
          writePeak = w.added.map((v, k) => Math.max(v, writePeak?.[k] ?? 0));
          readPeak = r.added.map((v, k) => Math.max(v, readPeak?.[k] ?? 0));
        }
        unlinkSync(path);
        console.error(`${road} ${size / 1e6} MB measured`);
        rows.push({ road, size, write: median(writes), read: median(reads), writePeak, readPeak,
                    ref: { write: median(copies), read: median(cats) } });
      }
    } finally {
      await app.quit();
    }
  }
} finally {
  screen.stop();
}

console.log(`medians of ${runs} runs; peaks are the largest added, in MB and as a multiple of the file's size`);
const x = (mb, size) => `${mb.toFixed(0).padStart(5)} MB (${(mb / (size / 1048576)).toFixed(2)}x)`;
for (const { road, size, write, read, writePeak, readPeak, ref } of rows) {
  const mb = `${size / 1e6} MB`.padStart(7);
  console.log(
    `${road.padEnd(7)} write ${mb}: ${write.toFixed(0).padStart(6)} ms | cp + sync ${ref.write.toFixed(0).padStart(6)} ms | ratio ${(write / ref.write).toFixed(2)}` +
      ` | peak host ${x(writePeak[0], size)}, web ${x(writePeak[1], size)}`,
  );
  console.log(
    `${road.padEnd(7)} read  ${mb}: ${read.toFixed(0).padStart(6)} ms | cat       ${ref.read.toFixed(0).padStart(6)} ms | ratio ${(read / ref.read).toFixed(2)}` +
      ` | peak host ${x(readPeak[0], size)}, web ${x(readPeak[1], size)}`,
  );
}
