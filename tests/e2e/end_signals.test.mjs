// A request to end the program (SIGTERM, SIGINT, SIGHUP) during a large save:
// the program closes as a window close does, waits for the save, and leaves
// the saved file whole and nothing else in its folder.
import assert from 'node:assert/strict';
import { readdirSync, readlinkSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';
import { launchApp, programPids, scratchFolder, until } from './harness.mjs';

const SIZE = 160 * 1024 * 1024;
const waitFor = (check, what) => until(check, { timeout: 60000, message: `timed out waiting for ${what}` });

// The program has a file open in folder other than the target: the save's
// temporary file, named or unnamed ("#123 (deleted)").
function savingInto(pid, folder, target) {
  try {
    return readdirSync(`/proc/${pid}/fd`).some((fd) => {
      try {
        const name = readlinkSync(`/proc/${pid}/fd/${fd}`);
        return name.startsWith(folder + '/') && name !== target;
      } catch {
        return false;
      }
    });
  } catch {
    return false;
  }
}

describe('ending on a signal during a save', () => {
  const apps = [];
  after(() => Promise.all(apps.map((app) => app.quit())));

  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    it(`${signal} waits for the save and leaves its file whole and nothing else`, async () => {
      const folder = scratchFolder();
      const target = join(folder, 'big.pdf');
      writeFileSync(target, '%PDF-1.4 the old document');
      const app = await launchApp();
      apps.push(app);
      const [pid] = programPids(app);
      assert.ok(pid, 'the program runs');
      // Started and left running: the page does not wait for its answer.
      await app.execute(
        `const [path, size] = arguments;
         const bytes = new Uint8Array(size).fill(98);
         bytes.set(new TextEncoder().encode('%PDF-1.7'));
         window.__save = window.__KORVEL_INTERNALS__.invoke('plugin:fs|write_file', bytes,
           { headers: { path: encodeURIComponent(path) } });`,
        [target, SIZE],
      );
      await waitFor(() => savingInto(pid, folder, target), 'the save to start');
      process.kill(Number(pid), signal);
      await waitFor(() => programPids(app).length === 0, 'the program to end');
      assert.ok(app.hostLog().some((entry) => entry.window === 'end requested'), 'the end went through the window close');
      assert.equal(statSync(target).size, SIZE);
      assert.equal(readFileSync(target).subarray(0, 8).toString(), '%PDF-1.7');
      assert.deepEqual(readdirSync(folder), ['big.pdf']);
    });
  }
});
