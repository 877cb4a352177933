// The real GTK file chooser, answered with the keyboard through xdotool; and
// what the run leaves in the user's folders: no recent file for the pick, no
// sandbox folders of its web views after a clean exit.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, it } from 'node:test';
import { answerNativeDialog, launchApp, privateDisplay, scratchFolder, until } from './harness.mjs';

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

const file = join(scratchFolder(), 'picked file.pdf');

it('opens a file picked in the native open dialog, and keeps it out of the recent files', async () => {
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
  const exit = await app.findByText('Exit', `${exitDialog} button`);
  await app.click(exit).catch(() => undefined); // the session may end with the window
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
