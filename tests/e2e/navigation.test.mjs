// The window keeps the program: a file dropped on it, a script setting
// location, a link or window.open to another address leave the program and
// its documents where they are.
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { copyFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, it } from 'node:test';
import { fixtures, launchApp, privateDisplay, repoRoot, scratchFolder, until } from './harness.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const dropSource = process.env.KORVEL_DROP_SOURCE ?? join(repoRoot, 'build', 'drop_source');

// The drags move the real pointer: on an X server of this file's own, so
// they cannot reach the windows of tests running beside it.
const screen = await privateDisplay();
const onScreen = { ...process.env, DISPLAY: screen.display };
const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8', env: onScreen }).trim();
function windowNamed(name) {
  const found = () => {
    try {
      return xdotool('search', '--onlyvisible', '--name', `^${name}$`).split('\n')[0];
    } catch {
      return undefined;
    }
  };
  return until(found, { timeout: 10000, message: `no window named ${name}` });
}
function centreOf(window) {
  const geometry = Object.fromEntries(
    xdotool('getwindowgeometry', '--shell', window).split('\n').map((line) => line.split('=')),
  );
  return [Number(geometry.X) + Math.floor(Number(geometry.WIDTH) / 2), Number(geometry.Y) + Math.floor(Number(geometry.HEIGHT) / 2)];
}

/** Drags `files` from a file-manager-like window and drops them on the main window's centre. */
async function dropOnMainWindow(files) {
  const source = spawn(dropSource, files, { stdio: ['ignore', 'pipe', 'inherit'], env: onScreen });
  let said = '';
  source.stdout.on('data', (d) => (said += d));
  try {
    const from = centreOf(await windowNamed('drop source'));
    const to = centreOf(await windowNamed('Korvel PDF Editor'));
    xdotool('mousemove', '--sync', ...from.map(String));
    xdotool('mousedown', '1');
    // A few steps, so the toolkit sees a drag begin and then cross to the target.
    for (let step = 1; step <= 10; step++) {
      xdotool('mousemove', ...from.map((start, axis) => String(Math.round(start + ((to[axis] - start) * step) / 10))));
      await sleep(50);
    }
    await sleep(300);
    xdotool('mouseup', '1');
    await until(() => said.includes('drag ended'), { timeout: 10000, message: 'the drag never ended' });
  } finally {
    source.kill();
  }
}

describe('the window keeps the program', () => {
  let app;
  let folder;
  before(async () => {
    folder = scratchFolder('korvel-navigation-');
    copyFileSync(join(fixtures, 'shell', 'plain.pdf'), join(folder, 'kept.pdf'));
    copyFileSync(join(fixtures, 'shell', 'plain.pdf'), join(folder, 'dropped.pdf'));
    // A page that would run its own script in the main window.
    writeFileSync(join(folder, 'dropped.html'), '<title>replaced</title><script>document.title = "ran";</script>');
    app = await launchApp({ env: { DISPLAY: screen.display } });
    await app.waitUntilShown();
    await app.importDocuments([join(folder, 'kept.pdf')]);
    // Gone with the first navigation: a new document starts without it.
    await app.execute('window.__sameDocument = true;');
  });
  after(async () => {
    await app?.quit();
    screen.stop();
  });

  const refusals = (key, uri) => app.hostLog().filter((entry) => entry[key] === 'refused' && entry.uri === uri);
  async function waitForRefusal(key, uri) {
    await until(() => refusals(key, uri).length > 0, { timeout: 15000, message: `no refused ${key} to ${uri}` }).catch((error) => {
      throw new Error(`${error.message}: ${JSON.stringify(app.hostLog().filter((e) => e.navigation || e.new_window))}`);
    });
  }
  async function assertProgramStays() {
    const [same, href, picked] = await app.execute(
      `return [window.__sameDocument === true, location.href, document.querySelector('[data-testid=document-picker]')?.textContent];`,
    );
    assert.deepEqual([same, href], [true, 'korvel://localhost/index.html']);
    assert.match(picked, /kept\.pdf/);
  }

  // A drag the toolkit missed (the pointer had not settled) is tried again.
  for (const name of ['dropped.pdf', 'dropped.html']) {
    it(`a real drop of ${name} from another program is refused`, async () => {
      const uri = pathToFileURL(join(folder, name)).href;
      for (let attempt = 0; attempt < 3 && refusals('navigation', uri).length === 0; attempt++) {
        await dropOnMainWindow([join(folder, name)]);
        await app.eventually(() => assert.notEqual(refusals('navigation', uri).length, 0), { timeout: 3000 }).catch(() => {});
      }
      await waitForRefusal('navigation', uri);
      await assertProgramStays();
    });
  }

  // Set by a script, or followed by a click of the user's (which may open windows).
  const inPage = (script) => (app) => app.execute(script);
  const clicked = (makeElement) => async (app) => {
    const element = await app.execute(`const el = (() => { ${makeElement} })(); el.id = 'leave'; el.textContent = 'leave';
      el.style.cssText = 'position: fixed; left: 600px; top: 400px; z-index: 99999; padding: 20px; background: white;';
      document.body.append(el); return el;`);
    await app.click(Object.values(element)[0]);
    await app.execute(`document.getElementById('leave').remove();`);
  };
  const page = () => pathToFileURL(join(folder, 'dropped.html')).href;
  // WebKit lets the page load a file only after that file was dropped on it:
  // these run after the drops.
  const cases = [
    ['location.href to a file', 'navigation', page, (uri) => inPage(`location.href = ${JSON.stringify(uri)};`)],
    ['location.assign of about:blank', 'navigation', () => 'about:blank', () => inPage(`location.assign('about:blank');`)],
    ['a link without a target', 'navigation', page, (uri) => clicked(`const a = document.createElement('a'); a.href = ${JSON.stringify(uri)}; return a;`)],
    ['a link to a new window', 'new_window', () => 'about:blank', (uri) => clicked(`const a = document.createElement('a'); a.href = ${JSON.stringify(uri)}; a.target = '_blank'; return a;`)],
  ];
  for (const [what, key, address, leave] of cases) {
    it(`${what} is refused`, async () => {
      const uri = address();
      await leave(uri)(app);
      await waitForRefusal(key, uri);
      await assertProgramStays();
    });
  }
});
