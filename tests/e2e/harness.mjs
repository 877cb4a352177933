// End-to-end harness: the real desktop program under Xvfb, driven through
// WebKitWebDriver with W3C WebDriver commands.
//
//   const app = await launchApp({ dialogs: { pick: [['/a.pdf']] } });
//   await app.waitFor(() => document.querySelector('[data-testid=app-root]') !== null);
//   const el = await app.find('button[title="Import"]'); await app.click(el);
//   app.hostLog()  -> every dialog / window request the host saw
//   await app.quit();
//
// DISPLAY must name a running X server (the test command starts Xvfb).
//
// Every limit here is a bound on a wait for a condition, never a pause: it is
// stretched by `within()` on a busy or small machine, so a test written with the
// defaults holds on two loaded cores.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { appendFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after } from 'node:test';
import { timeFactor } from '../../scripts/timeFactor.mjs';

export const repoRoot = resolve(new URL('../..', import.meta.url).pathname);
export const binary = process.env.KORVEL_BINARY ?? join(repoRoot, 'build', 'korvel-pdf-editor');
export const fixtures = join(repoRoot, 'tests', 'fixtures');

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * A limit of `ms` on a quiet machine, stretched by how busy this one is now
 * (the load per core it may use, up to 6 times) and by KORVEL_TEST_TIME_FACTOR.
 */
export function within(ms) {
  return Math.round(ms * timeFactor());
}

/** Waits until `check()` (run here, in the test) answers a true value, and answers it. */
export async function until(check, { timeout = 30000, message = `timed out waiting for ${check}` } = {}) {
  const limit = within(timeout);
  const started = performance.now();
  for (;;) {
    const value = await check();
    if (value) return value;
    if (performance.now() - started > limit) throw new Error(`${message} (after ${Math.round(limit / 1000)} s)`);
    await sleep(50);
  }
}

// Process groups still running (a driver with the program it started, or an
// X server). They end with this file: at its end, at its last test, or when
// the test runner stops it with a signal for running out of time.
const launched = new Set();
export function endGroup(child) {
  launched.delete(child);
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch {
    // already gone
  }
  // The program inherits the driver's pipes: close our ends, or they keep Node alive.
  child.stdout?.destroy();
  child.stderr?.destroy();
}
// Scratch folders go with the file's programs: a full run makes hundreds.
const scratch = new Set();
const endAll = () => {
  [...launched].forEach(endGroup);
  for (const folder of scratch) rmSync(folder, { recursive: true, force: true, maxRetries: 3 });
  scratch.clear();
};
/** Starts `command` in a process group of its own, ended with this file at the latest. */
export function spawnGroup(command, args, options) {
  const child = spawn(command, args, { ...options, detached: true });
  launched.add(child);
  // The test command ends whatever groups a killed file left behind.
  if (process.env.KORVEL_E2E_GROUPS && child.pid) appendFileSync(process.env.KORVEL_E2E_GROUPS, `${child.pid}\n`);
  return child;
}
process.on('exit', endAll);
for (const [signal, number] of [['SIGTERM', 15], ['SIGINT', 2], ['SIGHUP', 1]]) {
  process.on(signal, () => {
    endAll();
    process.exit(128 + number);
  });
}
// Under the test runner, the file's programs end with its last test.
if (process.env.NODE_TEST_CONTEXT) after(endAll);

export class SessionStartError extends Error {}

/** A fresh folder for one test's files. */
export function scratchFolder(prefix = 'korvel-e2e-') {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  scratch.add(folder);
  return folder;
}

// The longest a script in the page may run (W3C's default is 30 s).
const SCRIPT_LIMIT = 300000;

/**
 * A WebDriver client of the driver at `base`; each request has a limit. A lost
 * session is reported with the end of what the driver and the program printed.
 */
function client(base, said = () => '') {
  return async function request(method, path, body, limit = 120000) {
    const ms = within(limit);
    let response;
    try {
      response = await fetch(base + path, {
        method,
        headers: body ? { 'Content-Type': 'application/json' } : {},
        body: body ? JSON.stringify(body) : undefined,
        signal: AbortSignal.timeout(ms),
      });
    } catch (error) {
      if (error.name === 'TimeoutError') throw new Error(`WebDriver ${method} ${path}: no answer within ${Math.round(ms / 1000)} s`);
      throw error;
    }
    const json = await response.json();
    if (!response.ok) {
      const { error, message } = json.value ?? {};
      const output = ['invalid session id', 'unknown error'].includes(error) ? said().trim().slice(-1500) : '';
      throw new Error(`WebDriver ${method} ${path}: ${error}: ${message}${output ? `; the driver said: ${output}` : ''}`);
    }
    return json.value;
  };
}

// The two presses of a double click reach the page only as fast as it handles
// each one: on two loaded cores they arrive seconds apart, past GTK's 400 ms.
export const DOUBLE_CLICK_TIME = 3000;
let settingsFolder;
function gtkSettings() {
  if (!settingsFolder) {
    settingsFolder = scratchFolder('korvel-gtk-');
    mkdirSync(join(settingsFolder, 'gtk-3.0'));
    writeFileSync(join(settingsFolder, 'gtk-3.0', 'settings.ini'), `[Settings]\ngtk-double-click-time=${DOUBLE_CLICK_TIME}\n`);
  }
  return { XDG_CONFIG_DIRS: [settingsFolder, process.env.XDG_CONFIG_DIRS || '/etc/xdg'].join(':') };
}

/**
 * Starts WebKitWebDriver and, through it, the program. A program that dies or
 * hangs at its start fails quickly with a SessionStartError naming what the
 * driver said; one failed start is tried again with a new driver.
 */
async function startSession({ env, dialogFile, logFile, program, args }) {
  let failure;
  const settings = gtkSettings();
  for (let attempt = 1; attempt <= 2; attempt++) {
    const port = await freePort();
    const driver = spawnGroup('WebKitWebDriver', [`--port=${port}`], {
      env: { ...process.env, ...settings, GSETTINGS_BACKEND: 'memory', KORVEL_DIALOG_SCRIPT: dialogFile, KORVEL_HOST_LOG: logFile, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let driverOutput = '';
    driver.stdout.on('data', (d) => (driverOutput += d));
    driver.stderr.on('data', (d) => (driverOutput += d));
    const request = client(`http://127.0.0.1:${port}`, () => driverOutput);
    try {
      await until(() => request('GET', '/status', undefined, 2000).then(() => true, () => false), {
        timeout: 15000,
        message: 'WebKitWebDriver did not answer',
      });
      const session = await request(
        'POST',
        '/session',
        {
          capabilities: {
            alwaysMatch: {
              'webkitgtk:browserOptions': { binary: program, args: ['--automation', ...args] },
              timeouts: { script: within(SCRIPT_LIMIT) },
            },
          },
        },
        60000,
      );
      return { driver, session, request };
    } catch (error) {
      endGroup(driver);
      failure = `${error.message}${driverOutput ? `; the driver said: ${driverOutput.trim().slice(-2000)}` : ''}`;
    }
  }
  throw new SessionStartError(`the program did not start under WebKitWebDriver (tried twice): ${failure}`);
}

/** `args` are the program's command-line arguments after the automation switch. */
export async function launchApp({ dialogs = {}, env = {}, nativeDialogs = false, program = binary, args = [] } = {}) {
  if (!process.env.DISPLAY && !env.DISPLAY) throw new Error('DISPLAY is not set: start Xvfb first');
  if (!existsSync(program)) throw new Error(`${program} is missing: build the host first`);
  const work = scratchFolder('korvel-app-');
  const dialogFile = join(work, 'dialogs.json');
  const logFile = join(work, 'host.log');
  writeFileSync(dialogFile, JSON.stringify({ pick: [], ask: [], ...dialogs }));
  writeFileSync(logFile, '');
  const { driver, session, request } = await startSession({ env, dialogFile: nativeDialogs ? '' : dialogFile, logFile, program, args });
  const display = env.DISPLAY ?? process.env.DISPLAY;
  const sid = `/session/${session.sessionId}`;
  const executeLimit = SCRIPT_LIMIT + 30000;

  const app = {
    work,
    logFile,
    /** Runs a function body in the page; `arguments` holds args. */
    execute: (script, args = []) => request('POST', `${sid}/execute/sync`, { script, args }, executeLimit),
    /** Runs an async function body; resolves with what it returns (or throws). */
    async evaluate(fnBody, args = []) {
      const script = `const done = arguments[arguments.length - 1];
        (async (...args) => { ${fnBody} })(...Array.from(arguments).slice(0, -1))
          .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: typeof error === 'string' ? error : String(error && error.message || error) }));`;
      const result = await request('POST', `${sid}/execute/async`, { script, args }, executeLimit);
      if (!result.ok) throw new PageError(result.error);
      return result.value;
    },
    /** Calls a host command from the page; rejects with the host's error text. */
    invoke: (cmd, args) =>
      app.evaluate(
        `const answer = await window.__KORVEL_INTERNALS__.invoke(args[0], args[1]);
         return answer instanceof ArrayBuffer ? { bytes: answer.byteLength } : answer;`,
        [cmd, args ?? {}],
      ),
    /** Waits until the page's `predicateBody` returns a true value, and answers it. */
    async waitFor(predicateBody, { timeout = 30000, args = [] } = {}) {
      const limit = within(timeout);
      const started = performance.now();
      for (;;) {
        const value = await app.execute(predicateBody, args);
        if (value) return value;
        if (performance.now() - started > limit) throw new Error(`timed out after ${Math.round(limit / 1000)} s waiting for: ${predicateBody}`);
        await sleep(100);
      }
    },
    /** Clicks the first element (within `css`) whose text includes `text`. */
    clickText: async (text, css) => app.click(await app.findByText(text, css)),
    /** Imports `paths` through the import dialog into an empty document list, and closes the dialog. */
    async importDocuments(paths) {
      app.setDialogs({ pick: [paths] });
      await app.click(await app.findByText('Import', 'header button'));
      await app.click(await app.findByText('Import File', 'button'));
      await app.waitFor(`return document.querySelectorAll('[data-testid=import-table] tbody tr').length === arguments[0];`, {
        args: [paths.length],
      });
      await app.click(await app.findByText('Done', 'button'));
    },
    /** Imports one more file beside those already imported and makes it the active one. */
    async importAndPick(path) {
      const name = path.split('/').at(-1);
      app.setDialogs({ pick: [[path]] });
      await app.click(await app.findByText('Import', 'header button'));
      await app.click(await app.findByText('Import File', 'button'));
      await app.waitFor(
        `return [...document.querySelectorAll('[data-testid=import-table] tbody tr')].some((row) => row.textContent.includes(arguments[0]));`,
        { args: [name] },
      );
      await app.click(await app.findByText('Done', 'button'));
      await app.pickDocument(name);
    },
    /** Makes the named imported document the active one through the sidebar's picker. */
    async pickDocument(name) {
      await app.click(await app.find('[data-testid=document-picker]'));
      await app.clickText(name, '[data-testid=document-list] *');
    },
    /** Waits until the main window is on screen with the interface mounted (on a loaded machine that takes 20 s and more). */
    waitUntilShown: () =>
      app.waitFor(`return document.documentElement.dataset.window === 'main' && document.visibilityState === 'visible';`, { timeout: 90000 }),
    /** From now on, keeps every app-notification as "type message" in window.__notices. */
    recordNotices: () =>
      app.execute(`
        window.__notices = [];
        document.addEventListener('app-notification', (e) => __notices.push(e.detail.type + ' ' + e.detail.message));`),
    /** Retries `check` (an async function that asserts) until it passes: the page settles on its own time. */
    async eventually(check, { timeout = 30000 } = {}) {
      const limit = within(timeout);
      const started = performance.now();
      for (;;) {
        try {
          return await check();
        } catch (error) {
          if (performance.now() - started > limit) throw error;
          await sleep(100);
        }
      }
    },
    async find(css) {
      const found = await request('POST', `${sid}/element`, { using: 'css selector', value: css });
      return found[ELEMENT];
    },
    async findAll(css) {
      const found = await request('POST', `${sid}/elements`, { using: 'css selector', value: css });
      return found.map((f) => f[ELEMENT]);
    },
    /** The first element whose text content includes `text` (optionally within a selector). */
    async findByText(text, css = '*') {
      const el = await app.execute(
        `const [text, css] = arguments;
         const all = [...document.querySelectorAll(css)].filter((e) => e.textContent.includes(text));
         return all.find((e) => ![...e.children].some((c) => c.textContent.includes(text))) ?? null;`,
        [text, css],
      );
      if (!el) throw new Error(`no element with text ${JSON.stringify(text)}`);
      return el[ELEMENT];
    },
    /** Loads url in the main window, as a WebDriver navigation. */
    navigate: (url) => request('POST', `${sid}/url`, { url }),
    /**
     * Clicks the element, again while it cannot take the click yet: on two loaded cores a
     * sidebar entry was not interactable for a moment after the import dialog closed.
     */
    /** One click, refused at once when the element cannot take it (for tests that expect that). */
    clickOnce: (id) => request('POST', `${sid}/element/${id}/click`, {}),
    async click(id) {
      const limit = within(10000);
      const started = performance.now();
      for (;;) {
        try {
          return await request('POST', `${sid}/element/${id}/click`, {});
        } catch (error) {
          const settling = / (element not interactable|element click intercepted):/.test(error.message);
          if (!settling || performance.now() - started > limit) throw error;
          await sleep(100);
        }
      }
    },
    type: (id, text) => request('POST', `${sid}/element/${id}/value`, { text }),
    clear: (id) => request('POST', `${sid}/element/${id}/clear`, {}),
    text: (id) => request('GET', `${sid}/element/${id}/text`),
    /** W3C actions, e.g. key chords: app.keys(['\uE009', 'z']) presses Ctrl+Z. */
    async keys(chord) {
      const down = chord.map((value) => ({ type: 'keyDown', value }));
      const up = [...chord].reverse().map((value) => ({ type: 'keyUp', value }));
      await request('POST', `${sid}/actions`, { actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }] });
      await request('DELETE', `${sid}/actions`);
    },
    actions: (actions) => request('POST', `${sid}/actions`, { actions }),
    /**
     * The main window as the X server shows it. WebKit's own snapshot never
     * answers while the page is painted without compositing, as it is on a
     * machine without a graphics card.
     */
    async screenshot(path) {
      const x = { encoding: 'utf8', env: { ...process.env, DISPLAY: display } };
      const [pid] = programPids(app);
      const [window] = visibleWindows(display, 'Korvel PDF Editor', pid);
      if (!window) throw new Error('the main window is not on screen');
      execFileSync('import', ['-silent', '-window', window, `png:${path}`], x);
    },
    /** Queues answers for the next native dialogs: { pick: [[paths] | null], ask: [bool] }. */
    setDialogs(answers) {
      writeFileSync(dialogFile, JSON.stringify({ pick: [], ask: [], ...answers }));
    },
    /** Every request the host recorded: dialogs shown, window requests. */
    hostLog() {
      // A line being written is not whole yet: it is read on the next call.
      const lines = readFileSync(logFile, 'utf8').split('\n');
      return lines.slice(0, -1).filter(Boolean).map((line) => JSON.parse(line));
    },
    /**
     * Waits for a host log entry for which `match(entry)` holds and answers the
     * first one. Match on what is this run's own (its output folder, its file
     * name): an earlier run that ended late may still add its own entry.
     */
    waitForHost: (match, { timeout = 30000, message = `no host log entry matched ${match}` } = {}) =>
      until(() => app.hostLog().find(match), { timeout, message }),
    async quit() {
      try {
        await request('DELETE', sid, undefined, 20000);
      } catch {
        // the program may already have ended
      }
      endGroup(driver);
    },
  };
  return app;
}

export class PageError extends Error {}

/** The program's processes: the ones started for this launch's host log. */
export function programPids(app) {
  const pids = [];
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const environ = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      if (cmdline.includes('korvel-pdf-editor') && environ.includes(`KORVEL_HOST_LOG=${app.logFile}`)) pids.push(pid);
    } catch {
      // gone meanwhile
    }
  }
  return pids;
}

/**
 * The visible windows named `name` on `display`, of the process `pid` when
 * given. A window that goes while xdotool walks the window tree fails its whole
 * search with an X error (a splash screen closing, on a busy machine): it is
 * searched again.
 */
export function visibleWindows(display, name, pid) {
  const args = ['search', '--onlyvisible', ...(pid ? ['--pid', String(pid)] : []), '--name', `^${name}$`];
  for (let attempt = 0; attempt < 10; attempt++) {
    const run = spawnSync('xdotool', args, { encoding: 'utf8', env: { ...process.env, DISPLAY: display } });
    if (run.status === 0) return run.stdout.split('\n').filter(Boolean);
    // It exits 1 with nothing said when nothing matches.
    if (!run.stderr.includes('X Error')) return [];
  }
  throw new Error(`xdotool could not search the windows of ${display}`);
}

/**
 * Answers the native dialog titled `title` on `display` through xdotool: waits
 * for it, gives it the focus and runs `keys(xdotool)` until the page's
 * `window.__picked` is set, and resolves to that. There is no window manager:
 * keys go through XTEST, and the first ones may be lost while the dialog
 * settles, so they are tried again.
 */
export async function answerNativeDialog(app, display, title, keys) {
  const xdotool = (...args) =>
    execFileSync('xdotool', args, { encoding: 'utf8', env: { ...process.env, DISPLAY: display } });
  const find = () => {
    try {
      return xdotool('search', '--onlyvisible', '--name', `^${title}$`).split('\n')[0];
    } catch {
      return '';
    }
  };
  let dialog = '';
  for (let i = 0; i < 100 && !dialog; i++) {
    dialog = find();
    if (!dialog) await sleep(100);
  }
  if (!dialog) throw new Error(`the native dialog "${title}" did not appear`);
  let picked;
  for (let attempt = 0; attempt < 3 && picked === undefined; attempt++) {
    // Keys sent again after the dialog closed would land in the main window.
    if (attempt > 0 && !find()) break;
    try {
      xdotool('windowfocus', '--sync', dialog);
      await keys(xdotool);
    } catch {
      // the dialog closed meanwhile: an earlier attempt got through
    }
    picked = await app.waitFor('return window.__picked;', { timeout: 4000 }).catch(() => undefined);
  }
  // A busy machine may answer after the last look.
  return picked ?? (await app.waitFor('return window.__picked;', { timeout: 10000 }));
}

/** A private X server, for tests that must own the focus. Resolves to { display, stop }. */
export function privateDisplay() {
  return new Promise((done, fail) => {
    const server = spawnGroup('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let out = '';
    server.once('error', fail);
    server.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) done({ display: `:${out.trim()}`, stop: () => endGroup(server) });
    });
  });
}
