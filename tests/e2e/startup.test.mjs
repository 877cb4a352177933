// The desktop program's start: the splash alone first, then the main window.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, it } from 'node:test';
import { binary, privateDisplay, scratchFolder } from './harness.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Its own X server: other tests' windows must not take the focus.
const { display, stop } = await privateDisplay();
const x = { encoding: 'utf8', env: { ...process.env, DISPLAY: display } };

function visibleWindows(name) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${name}$`], x)
      .split('\n')
      .filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

let program;
after(() => {
  program?.kill('SIGTERM');
  stop();
});

it('shows the splash for four seconds, then the focused main window with its page running', async () => {
  let output = '';
  const hostLog = join(scratchFolder(), 'host.log');
  writeFileSync(hostLog, '');
  const served = () =>
    readFileSync(hostLog, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)).filter((e) => e.asset);
  // The host log is a test switch: it is taken only in automated runs.
  program = spawn(binary, ['--automation'], {
    env: { ...process.env, DISPLAY: display, GSETTINGS_BACKEND: 'memory', KORVEL_HOST_LOG: hostLog },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  program.stdout.on('data', (d) => (output += d));
  program.stderr.on('data', (d) => (output += d));
  const started = Date.now();

  while (visibleWindows('Starting Brannock...').length === 0) {
    assert.ok(Date.now() - started < 3500, 'the splash window did not appear');
    await sleep(50);
  }
  assert.deepEqual(visibleWindows('Korvel PDF Editor'), [], 'main window visible during the splash');

  while (visibleWindows('Korvel PDF Editor').length === 0) {
    assert.ok(Date.now() - started < 15000, 'the main window never appeared');
    await sleep(100);
  }
  const elapsed = Date.now() - started;
  assert.ok(elapsed >= 3900, `main window shown after ${elapsed} ms, before the four seconds`);
  for (let i = 0; visibleWindows('Starting Brannock...').length > 0; i++) {
    assert.ok(i < 50, 'the splash window stayed open');
    await sleep(100);
  }
  const [main] = visibleWindows('Korvel PDF Editor');
  let focused = '';
  for (let i = 0; i < 50 && focused !== main; i++) {
    focused = execFileSync('xdotool', ['getwindowfocus'], x).trim();
    await sleep(100);
  }
  assert.equal(focused, main, 'the main window does not have the focus');
  // The title bar's icon is requested only once the interface's script has rendered.
  for (let i = 0; !served().some((e) => e.window === 'main' && e.asset === '/icon.png'); i++) {
    assert.ok(i < 100, `the main page's script did not run:\n${output}`);
    await sleep(100);
  }
  assert.deepEqual(
    served().filter((e) => e.window === 'splashscreen').map((e) => e.asset),
    ['/splash.html', '/splash.png'],
  );
  const geometry = execFileSync('xdotool', ['getwindowgeometry', main], x);
  assert.match(geometry, /Geometry: 1200x800/);
});

it('takes no test switch from its environment in a normal run', async () => {
  const folder = scratchFolder();
  const hostLog = join(folder, 'host.log');
  const dialogs = join(folder, 'dialogs.json');
  writeFileSync(hostLog, '');
  writeFileSync(dialogs, JSON.stringify({ pick: [], ask: [] }));
  const plain = spawn(binary, [], {
    env: {
      ...process.env,
      DISPLAY: display,
      GSETTINGS_BACKEND: 'memory',
      KORVEL_HOST_LOG: hostLog,
      KORVEL_DIALOG_SCRIPT: dialogs,
    },
    stdio: 'ignore',
  });
  try {
    const started = Date.now();
    // How soon it appears is the first test's business; here it only has to.
    while (visibleWindows('Starting Brannock...').length === 0) {
      assert.ok(Date.now() - started < 15000, 'the splash window did not appear');
      await sleep(50);
    }
    // Long enough for the splash page and its picture to be served (and
    // logged, were the switch taken).
    await sleep(1500);
    assert.equal(readFileSync(hostLog, 'utf8'), '');
  } finally {
    plain.kill('SIGTERM');
  }
});
