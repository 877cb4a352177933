// The real GTK file chooser, answered with the keyboard through xdotool.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, it } from 'node:test';
import { launchApp, privateDisplay, scratchFolder } from './harness.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let app;
let screen;

before(async () => {
  screen = await privateDisplay();
  app = await launchApp({ nativeDialogs: true, env: { DISPLAY: screen.display } });
});
after(async () => {
  await app?.quit();
  screen?.stop();
});

function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8', env: { ...process.env, DISPLAY: screen.display } });
}

it('opens a file picked in the native open dialog', async () => {
  const folder = scratchFolder();
  const file = join(folder, 'picked file.pdf');
  writeFileSync(file, '%PDF-1.4\n');
  await app.execute(`
    window.__picked = undefined;
    window.__KORVEL_INTERNALS__.invoke('plugin:dialog|open', { options: {
      title: 'Choose a PDF', filters: [{ name: 'PDF', extensions: ['pdf'] }] } })
      .then((p) => { window.__picked = p; }, (e) => { window.__picked = 'ERR ' + e; });`);

  let dialog = '';
  for (let i = 0; i < 100 && !dialog; i++) {
    try {
      dialog = xdotool('search', '--onlyvisible', '--name', '^Choose a PDF$').split('\n')[0];
    } catch {
      await sleep(100);
    }
  }
  assert.ok(dialog, 'the native dialog did not appear');
  // No window manager here: give the dialog the focus and type through XTEST.
  // The location entry takes a moment to open; try again if the first typing is lost.
  let picked;
  for (let attempt = 0; attempt < 3 && !picked; attempt++) {
    try {
      xdotool('windowfocus', '--sync', dialog);
      xdotool('key', 'ctrl+l');
      await sleep(600);
      xdotool('key', 'ctrl+a');
      xdotool('type', '--delay', '5', file);
      await sleep(400);
      xdotool('key', 'Return');
    } catch {
      // the dialog closed meanwhile: an earlier attempt got through
    }
    picked = await app.waitFor('return window.__picked;', { timeout: 4000 }).catch(() => undefined);
  }
  assert.equal(picked, file);
  assert.ok(app.hostLog().some((e) => e.dialog === 'open' && e.native === true));
});
