// The desktop program's start: the splash alone first, then the main window.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, it } from 'node:test';
import { binary, endGroup, privateDisplay, scratchFolder, spawnGroup, until, visibleWindows } from './harness.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Its own X server: other tests' windows must not take the focus.
const { display, stop } = await privateDisplay();
const x = { encoding: 'utf8', env: { ...process.env, DISPLAY: display } };

const windowsNamed = (name) => visibleWindows(display, name);

let program;
after(() => {
  if (program) endGroup(program);
  stop();
});

it('shows the splash for four seconds, then the focused main window with its page running', async (t) => {
  let output = '';
  const hostLog = join(scratchFolder(), 'host.log');
  writeFileSync(hostLog, '');
  const served = () =>
    readFileSync(hostLog, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)).filter((e) => e.asset);
  // The host log is a test switch: it is taken only in automated runs.
  program = spawnGroup(binary, ['--automation'], {
    env: { ...process.env, DISPLAY: display, GSETTINGS_BACKEND: 'memory', KORVEL_HOST_LOG: hostLog },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  program.stdout.on('data', (d) => (output += d));
  program.stderr.on('data', (d) => (output += d));
  const started = performance.now();

  // How soon the splash comes depends on the machine; that it comes first does not.
  await until(() => windowsNamed('Starting Brannock...').length > 0, { message: 'the splash window did not appear' });
  assert.deepEqual(windowsNamed('Korvel PDF Editor'), [], 'main window visible during the splash');

  await until(() => windowsNamed('Korvel PDF Editor').length > 0, { message: 'the main window never appeared' });
  const elapsed = Math.round(performance.now() - started);
  assert.ok(elapsed >= 3900, `main window shown after ${elapsed} ms, before the four seconds`);
  await until(() => windowsNamed('Starting Brannock...').length === 0, { message: 'the splash window stayed open' });
  const [main] = windowsNamed('Korvel PDF Editor');
  let focused = '';
  await until(() => (focused = execFileSync('xdotool', ['getwindowfocus'], x).trim()) === main, { timeout: 10000 }).catch(() => undefined);
  assert.equal(focused, main, 'the main window does not have the focus');
  // The title bar's icon is requested only once the interface's script has rendered.
  await until(() => served().some((e) => e.window === 'main' && e.asset === '/icon.png'), { message: `the main page's script did not run:\n${output}` });
  // Its page and picture, once asked for. On a very busy machine the four
  // seconds can pass before the splash's web process asks at all.
  const splash = served().filter((e) => e.window === 'splashscreen').map((e) => e.asset);
  if (splash.length === 0) t.diagnostic('the splash closed before its page was asked for');
  else assert.deepEqual(splash, ['/splash.html', '/splash.png']);
  const geometry = execFileSync('xdotool', ['getwindowgeometry', main], x);
  assert.match(geometry, /Geometry: 1200x800/);
});

it('takes no test switch from its environment in a normal run', async () => {
  const folder = scratchFolder();
  const hostLog = join(folder, 'host.log');
  const dialogs = join(folder, 'dialogs.json');
  writeFileSync(hostLog, '');
  writeFileSync(dialogs, JSON.stringify({ pick: [], ask: [] }));
  const plain = spawnGroup(binary, [], {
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
    // How soon it appears is the first test's business; here it only has to.
    await until(() => windowsNamed('Starting Brannock...').length > 0, { message: 'the splash window did not appear' });
    // Long enough for the splash page and its picture to be served (and
    // logged, were the switch taken).
    await sleep(1500);
    assert.equal(readFileSync(hostLog, 'utf8'), '');
  } finally {
    endGroup(plain);
  }
});
