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
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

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

// Drivers still running; their process groups (the program included) end with this process.
const launched = new Set();
function endGroup(driver) {
  launched.delete(driver);
  try {
    process.kill(-driver.pid, 'SIGKILL');
  } catch {
    // already gone
  }
  // The program inherits the driver's pipes: close our ends, or they keep Node alive.
  driver.stdout?.destroy();
  driver.stderr?.destroy();
}
process.on('exit', () => [...launched].forEach(endGroup));

/** A fresh folder for one test's files. */
export function scratchFolder(prefix = 'korvel-e2e-') {
  return mkdtempSync(join(tmpdir(), prefix));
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
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: {
      ...process.env,
      GSETTINGS_BACKEND: 'memory',
      KORVEL_DIALOG_SCRIPT: nativeDialogs ? '' : dialogFile,
      KORVEL_HOST_LOG: logFile,
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
    // Its own process group, so quitting ends the program it started too.
    detached: true,
  });
  launched.add(driver);
  let driverOutput = '';
  driver.stdout.on('data', (d) => (driverOutput += d));
  driver.stderr.on('data', (d) => (driverOutput += d));
  const base = `http://127.0.0.1:${port}`;

  async function request(method, path, body) {
    const response = await fetch(base + path, {
      method,
      headers: body ? { 'Content-Type': 'application/json' } : {},
      body: body ? JSON.stringify(body) : undefined,
    });
    const json = await response.json();
    if (!response.ok) {
      const { error, message } = json.value ?? {};
      throw new Error(`WebDriver ${method} ${path}: ${error}: ${message}`);
    }
    return json.value;
  }

  for (let i = 0; ; i++) {
    try {
      await request('GET', '/status');
      break;
    } catch (error) {
      if (i > 100) throw new Error(`WebKitWebDriver did not start: ${driverOutput}`);
      await sleep(50);
    }
  }
  const session = await request('POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: program, args: ['--automation', ...args] } },
    },
  });
  const sid = `/session/${session.sessionId}`;

  const app = {
    work,
    logFile,
    /** Runs a function body in the page; `arguments` holds args. */
    execute: (script, args = []) => request('POST', `${sid}/execute/sync`, { script, args }),
    /** Runs an async function body; resolves with what it returns (or throws). */
    async evaluate(fnBody, args = []) {
      const script = `const done = arguments[arguments.length - 1];
        (async (...args) => { ${fnBody} })(...Array.from(arguments).slice(0, -1))
          .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: typeof error === 'string' ? error : String(error && error.message || error) }));`;
      const result = await request('POST', `${sid}/execute/async`, { script, args });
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
    async waitFor(predicateBody, { timeout = 15000, args = [] } = {}) {
      const started = Date.now();
      for (;;) {
        const value = await app.execute(predicateBody, args);
        if (value) return value;
        if (Date.now() - started > timeout) throw new Error(`timed out waiting for: ${predicateBody}`);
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
    /** Makes the named imported document the active one through the sidebar's picker. */
    async pickDocument(name) {
      await app.click(await app.find('[data-testid=document-picker]'));
      await app.clickText(name, '[data-testid=document-list] *');
    },
    /** Waits until the main window is on screen with the interface mounted. */
    waitUntilShown: () =>
      app.waitFor(`return document.documentElement.dataset.window === 'main' && document.visibilityState === 'visible';`),
    /** From now on, keeps every app-notification as "type message" in window.__notices. */
    recordNotices: () =>
      app.execute(`
        window.__notices = [];
        document.addEventListener('app-notification', (e) => __notices.push(e.detail.type + ' ' + e.detail.message));`),
    /** Retries `check` (an async function that asserts) until it passes: the page settles on its own time. */
    async eventually(check, { timeout = 10000 } = {}) {
      const started = Date.now();
      for (;;) {
        try {
          return await check();
        } catch (error) {
          if (Date.now() - started > timeout) throw error;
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
    click: (id) => request('POST', `${sid}/element/${id}/click`, {}),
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
    async screenshot(path) {
      const png = await request('GET', `${sid}/screenshot`);
      writeFileSync(path, Buffer.from(png, 'base64'));
    },
    /** Queues answers for the next native dialogs: { pick: [[paths] | null], ask: [bool] }. */
    setDialogs(answers) {
      writeFileSync(dialogFile, JSON.stringify({ pick: [], ask: [], ...answers }));
    },
    /** Every request the host recorded: dialogs shown, window requests. */
    hostLog() {
      return readFileSync(logFile, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
    },
    async quit() {
      try {
        await request('DELETE', sid);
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
 * Answers the native dialog titled `title` on `display` through xdotool: waits
 * for it, gives it the focus and runs `keys(xdotool)` until the page's
 * `window.__picked` is set, and resolves to that. There is no window manager:
 * keys go through XTEST, and the first ones may be lost while the dialog
 * settles, so they are tried again.
 */
export async function answerNativeDialog(app, display, title, keys) {
  const xdotool = (...args) =>
    execFileSync('xdotool', args, { encoding: 'utf8', env: { ...process.env, DISPLAY: display } });
  let dialog = '';
  for (let i = 0; i < 100 && !dialog; i++) {
    try {
      dialog = xdotool('search', '--onlyvisible', '--name', `^${title}$`).split('\n')[0];
    } catch {
      await sleep(100);
    }
  }
  if (!dialog) throw new Error(`the native dialog "${title}" did not appear`);
  let picked;
  for (let attempt = 0; attempt < 3 && !picked; attempt++) {
    try {
      xdotool('windowfocus', '--sync', dialog);
      await keys(xdotool);
    } catch {
      // the dialog closed meanwhile: an earlier attempt got through
    }
    picked = await app.waitFor('return window.__picked;', { timeout: 4000 }).catch(() => undefined);
  }
  return picked;
}

/** A private X server, for tests that must own the focus. Resolves to { display, stop }. */
export function privateDisplay() {
  return new Promise((done, fail) => {
    const server = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    let out = '';
    server.once('error', fail);
    server.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) done({ display: `:${out.trim()}`, stop: () => server.kill('SIGTERM') });
    });
  });
}
