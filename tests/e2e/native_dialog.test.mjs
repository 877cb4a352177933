// The real GTK file chooser, answered with the keyboard through xdotool; and
// what the run leaves in the user's folders: no recent file for the pick, no
// sandbox folders of its web views after a clean exit; and a dialog open at
// start-up that must not keep the splash screen on screen.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, it } from 'node:test';
import { answerNativeDialog, launchApp, privateDisplay, scratchFolder, until, visibleWindows } from './harness.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const exitDialog = '[role=dialog][aria-label="Exit Application"]';
let app;
let screen;
// The user's folders for this run.
const home = scratchFolder('korvel-home-');
const folders = { XDG_RUNTIME_DIR: join(home, 'run'), XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache') };

// The program started for a launch: the one whose host log is that launch's.
function programPid(launch = app) {
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const environ = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      if (cmdline.includes('korvel-pdf-editor') && environ.includes(`KORVEL_HOST_LOG=${launch.logFile}`)) return pid;
    } catch {
      // gone meanwhile
    }
  }
  return null;
}
const running = (pid) => existsSync(`/proc/${pid}`) && readFileSync(`/proc/${pid}/stat`, 'utf8').split(' ')[2] !== 'Z';
// WebKit's sandbox folders for the web processes of the program `pid`.
function sandboxFolders(pid) {
  const parent = join(folders.XDG_RUNTIME_DIR, '.flatpak');
  return existsSync(parent) ? readdirSync(parent).filter((name) => name.startsWith(`webkit-${pid}-`)) : [];
}

before(async () => {
  for (const folder of Object.values(folders)) mkdirSync(folder, { mode: 0o700 });
  screen = await privateDisplay();
  app = await launchApp({ nativeDialogs: true, env: { DISPLAY: screen.display, ...folders } });
});
let ended;
after(async () => {
  await app?.quit();
  await ended?.quit();
  screen?.stop();
});

// Ending takes the windows, WebKit's processes and the wait for saves: long on a busy machine.
const waitForEnd = (pid) => until(() => !running(pid), { timeout: 60000, message: 'the program did not end' });

const folder = scratchFolder();
const file = join(folder, 'picked file.pdf');

it('opens a file picked in the native open dialog, and keeps it out of the recent files', async () => {
  writeFileSync(file, '%PDF-1.4\n');
  await app.execute(
    `window.__picked = undefined;
    window.__KORVEL_INTERNALS__.invoke('plugin:dialog|open', { options: {
      title: 'Choose a PDF', defaultPath: arguments[0], filters: [{ name: 'PDF', extensions: ['pdf'] }] } })
      .then((p) => { window.__picked = p; }, (e) => { window.__picked = 'ERR ' + e; });`,
    [folder],
  );

  // The folder's only file, chosen in the list. Typing its path instead races
  // the location entry's completion, which a busy machine inserts late.
  const picked = await answerNativeDialog(app, screen.display, 'Choose a PDF', async (xdotool) => {
    await sleep(600);
    xdotool('key', 'Home');
    await sleep(300);
    xdotool('key', 'Return');
  });
  assert.equal(picked, file);
  assert.ok(app.hostLog().some((e) => e.dialog === 'open' && e.native === true));
  const recent = join(folders.XDG_DATA_HOME, 'recently-used.xbel');
  assert.equal(existsSync(recent) && readFileSync(recent, 'utf8').includes('picked%20file.pdf'), false);
});

it('a clean exit removes the sandbox folders its web views made', async () => {
  await app.waitUntilShown();
  const pid = programPid();
  assert.ok(pid, 'the program runs');
  // Made by WebKit for this run: the check after the exit is not empty by chance.
  assert.notEqual(sandboxFolders(pid).length, 0);
  await app.click(await app.find('header button[aria-label=Close]'));
  await app.waitFor(`return document.querySelector('${exitDialog}') !== null;`);
  // A click lost on a busy machine leaves the dialog up: click it again.
  for (let attempt = 0; attempt < 3 && running(pid); attempt++) {
    const exit = await app.findByText('Exit', `${exitDialog} button`).catch(() => null);
    if (!exit) break;
    await app.click(exit).catch(() => undefined); // the session may end with the window
    await until(() => !running(pid), { timeout: 15000 }).catch(() => undefined);
  }
  await waitForEnd(pid);
  assert.deepEqual(sandboxFolders(pid), []);
});

it('an end by signal removes them too', async () => {
  ended = await launchApp({ env: { DISPLAY: screen.display, ...folders } });
  await ended.waitUntilShown();
  const pid = programPid(ended);
  assert.notEqual(sandboxFolders(pid).length, 0);
  process.kill(Number(pid), 'SIGTERM');
  await waitForEnd(pid);
  assert.deepEqual(sandboxFolders(pid), []);
});

it('a native dialog still open when the splash screen closes does not keep the splash on screen', async (t) => {
  const held = await launchApp({ nativeDialogs: true, env: { DISPLAY: screen.display, ...folders } });
  try {
    await held.execute(`window.__KORVEL_INTERNALS__.invoke('plugin:dialog|open', { options: { title: 'Held open' } }).catch(() => {});`);
    const splashClosed = () => held.hostLog().findIndex((e) => e.window === 'close' && e.label === 'splashscreen');
    await until(() => splashClosed() >= 0, { message: 'the splash screen was not closed' });
    if (held.hostLog().findIndex((e) => e.dialog === 'open') > splashClosed()) {
      t.skip('the program took longer to start than the splash screen is shown');
      return;
    }
    const shown = (name) => visibleWindows(screen.display, name).length > 0;
    // Asked for before the splash closed; a busy machine may map it a moment later.
    await until(() => shown('Held open'), { timeout: 10000, message: 'the dialog never came up' });
    await until(() => !shown('Starting Brannock...'), { timeout: 10000, message: 'the splash screen stayed on screen' });
  } finally {
    await held.quit();
  }
});
