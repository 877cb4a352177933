// The real GTK file chooser, answered with the keyboard through xdotool.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, it } from 'node:test';
import { answerNativeDialog, launchApp, privateDisplay, scratchFolder } from './harness.mjs';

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

it('opens a file picked in the native open dialog', async () => {
  const folder = scratchFolder();
  const file = join(folder, 'picked file.pdf');
  writeFileSync(file, '%PDF-1.4\n');
  await app.execute(`
    window.__picked = undefined;
    window.__KORVEL_INTERNALS__.invoke('plugin:dialog|open', { options: {
      title: 'Choose a PDF', filters: [{ name: 'PDF', extensions: ['pdf'] }] } })
      .then((p) => { window.__picked = p; }, (e) => { window.__picked = 'ERR ' + e; });`);

  // The location entry takes a moment to open.
  const picked = await answerNativeDialog(app, screen.display, 'Choose a PDF', async (xdotool) => {
    xdotool('key', 'ctrl+l');
    await sleep(600);
    xdotool('key', 'ctrl+a');
    xdotool('type', '--delay', '5', file);
    await sleep(400);
    xdotool('key', 'Return');
  });
  assert.equal(picked, file);
  assert.ok(app.hostLog().some((e) => e.dialog === 'open' && e.native === true));
});
