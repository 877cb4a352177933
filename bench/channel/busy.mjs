// How quickly the window answers a small command while a large body is on
// its way to the host, on both roads, in the real program under Xvfb: round
// trips of plugin:app|name during a 100 MB plugin:fs|write_file, next to the
// same round trips with the channel idle, in the same run.
//   node bench/channel/busy.mjs [RUNS]   (after scripts/setup.sh; starts its own X server)
import { join } from 'node:path';
import { launchApp, privateDisplay, scratchFolder } from '../../tests/e2e/harness.mjs';
import { median } from '../support.mjs';

const runs = Number(process.argv[2] ?? 3);
const size = 100e6;
const roads = [
  { road: 'message', env: {} },
  { road: 'scheme', env: { KORVEL_WEB_CHANNEL: 'off' } },
];
const folder = scratchFolder('korvel-busy-bench-');

const screen = await privateDisplay();
try {
  for (const { road, env } of roads) {
    const app = await launchApp({ env: { ...env, DISPLAY: screen.display } });
    try {
      const idle = [];
      const busy = [];
      for (let i = 0; i < runs; i++) {
        const [quiet, during] = await app.evaluate(
          `const [path, size] = args;
           const host = window.__KORVEL_INTERNALS__;
           const ping = async () => { const t = performance.now(); await host.invoke('plugin:app|name'); return performance.now() - t; };
           const quiet = [];
           for (let k = 0; k < 20; k++) quiet.push(await ping());
           const bytes = new Uint8Array(size);
           for (let k = 0; k < size; k += 4096) bytes[k] = k & 255;
           let writing = true;
           const write = host.invoke('plugin:fs|write_file', bytes, { headers: { path: encodeURIComponent(path), options: '{}' } })
             .finally(() => { writing = false; });
           const during = [];
           while (writing) {
             during.push(await ping());
             await new Promise((r) => setTimeout(r, 10));
           }
           await write;
           return [quiet, during];`,
          [join(folder, `busy-${road}.bin`), size],
        );
        idle.push(...quiet);
        busy.push(...during);
      }
      const worst = Math.max(...busy);
      console.log(
        `${road} road: app|name round trip idle median ${median(idle).toFixed(1)} ms; during a 100 MB write ` +
          `median ${median(busy).toFixed(1)} ms, worst ${worst.toFixed(1)} ms over ${busy.length} calls ` +
          `(ratio of medians ${(median(busy) / median(idle)).toFixed(1)})`,
      );
    } finally {
      await app.quit();
    }
  }
} finally {
  screen.stop();
}
