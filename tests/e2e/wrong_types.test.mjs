// Every command the host answers, called from the real page with a value of
// the wrong type in place of each argument (nested options included), on
// both roads of the command channel: every call is answered with the
// invalid-arguments text, and the program is still running afterwards. Also
// on both roads: calls keep their order, and a scanned name that is not
// UTF-8 is described.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { answerNativeDialog, launchApp, privateDisplay, scratchFolder } from './harness.mjs';

const roads = [
  { road: 'message', env: {} },
  { road: 'scheme', env: { KORVEL_WEB_CHANNEL: 'off' } },
];

const missing = '/nonexistent/korvel-wrong-types';
const filters = [{ name: 'PDF', extensions: ['pdf'] }];
// Valid arguments for each command, that do nothing harmful; each case puts
// a wrong value at one place in them.
const commands = {
  'plugin:fs|read_file': { path: missing },
  'plugin:fs|stat': { path: missing },
  'plugin:fs|exists': { path: missing },
  'plugin:fs|mkdir': { path: `${missing}/d`, options: { recursive: false } },
  'plugin:dialog|open': { options: { multiple: false, directory: false, title: 't', filters, defaultPath: '/tmp' } },
  'plugin:dialog|save': { options: { title: 't', filters, defaultPath: '/tmp/a.pdf' } },
  'plugin:dialog|message': { message: 'm', title: 't', kind: 'info' },
  'plugin:dialog|confirm': { message: 'm', title: 't', kind: 'info' },
  'plugin:opener|open_url': { url: 'https://example.org/' },
  'plugin:path|resolve_directory': { directory: 12, path: 'x' },
  'plugin:path|join': { paths: ['/a', 'b'] },
  'plugin:window|minimize': { label: 'main' },
  'plugin:window|maximize': { label: 'main' },
  'plugin:window|unmaximize': { label: 'main' },
  'plugin:window|is_maximized': { label: 'main' },
  'plugin:window|close': { label: 'main' },
  get_file_metadata: { paths: [missing] },
  scan_folder_for_pdfs: { folderPath: missing },
};
// Where a value sits, and what type belongs there; null is wrong only
// where the key must be present.
const places = {
  'plugin:fs|read_file': [['path', 'string', true]],
  'plugin:fs|stat': [['path', 'string', true]],
  'plugin:fs|exists': [['path', 'string', true]],
  'plugin:fs|mkdir': [['path', 'string', true], ['options', 'object'], ['options.recursive', 'boolean']],
  'plugin:dialog|open': [
    ['options', 'object'], ['options.multiple', 'boolean'], ['options.directory', 'boolean'],
    ['options.title', 'string'], ['options.filters', 'array'], ['options.filters.0', 'object'],
    ['options.filters.0.name', 'string'], ['options.filters.0.extensions', 'array'],
    ['options.filters.0.extensions.0', 'string'], ['options.defaultPath', 'string'],
  ],
  'plugin:dialog|save': [['options', 'object'], ['options.title', 'string'], ['options.filters', 'array'], ['options.defaultPath', 'string']],
  'plugin:dialog|message': [['message', 'string', true], ['title', 'string'], ['kind', 'string']],
  'plugin:dialog|confirm': [['message', 'string', true], ['title', 'string'], ['kind', 'string']],
  'plugin:opener|open_url': [['url', 'string', true]],
  'plugin:path|resolve_directory': [['directory', 'integer', true], ['path', 'string']],
  'plugin:path|join': [['paths', 'array', true], ['paths.0', 'string']],
  'plugin:window|minimize': [['label', 'string']],
  'plugin:window|maximize': [['label', 'string']],
  'plugin:window|unmaximize': [['label', 'string']],
  'plugin:window|is_maximized': [['label', 'string']],
  'plugin:window|close': [['label', 'string']],
  get_file_metadata: [['paths', 'array', true], ['paths.0', 'string']],
  scan_folder_for_pdfs: [['folderPath', 'string', true]],
};
const values = [null, true, 0, -7, 1.5, 'text', [], [1], {}, { k: null }];

function typeOf(value) {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'array';
  if (Number.isInteger(value)) return 'integer';
  return typeof value;
}

function wrongTypeCases() {
  const cases = [];
  for (const [command, base] of Object.entries(commands)) {
    for (const [place, type, required] of places[command]) {
      for (const value of values) {
        const seen = typeOf(value);
        if (seen === type || (seen === 'null' && !required)) continue;
        const args = structuredClone(base);
        const keys = place.split('.');
        let at = args;
        for (const key of keys.slice(0, -1)) at = at[key];
        at[keys.at(-1)] = value;
        cases.push({ command, place, value, args });
      }
    }
  }
  return cases;
}

for (const { road, env } of roads)
describe(`wrong-typed arguments, ${road} road`, () => {
  let app;
  before(async () => {
    app = await launchApp({ env });
  });
  after(() => app?.quit());

  it('answers every wrong type of every command with the invalid-arguments text and keeps running', async () => {
    const cases = wrongTypeCases();
    assert.ok(cases.length > 200, `only ${cases.length} cases`);
    const outcomes = await app.evaluate(
      `const [cases] = args;
       const host = window.__KORVEL_INTERNALS__;
       const late = (ms) => new Promise((r) => setTimeout(() => r({ answered: false }), ms));
       const out = [];
       for (const c of cases) {
         const answer = host.invoke(c.command, c.args).then(
           (value) => ({ answered: true, ok: true, value: JSON.stringify(value) }),
           (error) => ({ answered: true, ok: false, error: String(error) }));
         out.push(await Promise.race([answer, late(10000)]));
       }
       return out;`,
      [cases],
    );
    const faults = [];
    cases.forEach((c, i) => {
      const o = outcomes[i];
      const name = `${c.command} ${c.place}=${JSON.stringify(c.value)}`;
      if (!o.answered) faults.push(`${name}: no answer`);
      else if (o.ok) faults.push(`${name}: accepted, answered ${o.value}`);
      else if (!o.error.startsWith('invalid args `')) faults.push(`${name}: ${o.error}`);
    });
    assert.deepEqual(faults, []);
    // Still running, with its main window: nothing was closed or crashed.
    assert.equal(await app.invoke('plugin:app|name'), 'Korvel PDF Editor');
    assert.equal(await app.invoke('plugin:window|is_maximized', { label: 'main' }), false);
  });

  it('carries calls to the host in the order the page sent them', async () => {
    app.setDialogs({ ask: [true] });
    await app.evaluate(`for (let i = 0; i < 30; i++) window.alert('message ' + i);
      return await window.confirm('last');`);
    const shown = app.hostLog().filter((e) => e.dialog === 'message' || e.dialog === 'confirm').map((e) => e.message);
    assert.deepEqual(shown.slice(-31), [...Array.from({ length: 30 }, (_, i) => `message ${i}`), 'last']);
  });

  it('describes a scanned folder holding a name that is not UTF-8', async () => {
    const folder = scratchFolder();
    mkdirSync(join(folder, 'sub'));
    writeFileSync(Buffer.concat([Buffer.from(join(folder, 'sub', 'bad')), Buffer.from([0xff]), Buffer.from('name.pdf')]), '%PDF-1.4\n');
    const records = await app.invoke('scan_folder_for_pdfs', { folderPath: folder });
    assert.deepEqual(records.map((r) => r.name), ['bad\uFFFDname.pdf']);
    assert.equal(await app.invoke('plugin:app|version'), '1.1.0');
  });
});

// The real GTK file chooser: a picked file whose name is not UTF-8 gets a
// clear error (JSON text could not carry its name back unchanged), and the
// program goes on.
describe('a file picked in the native dialog whose name is not UTF-8', () => {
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

  it('is refused with a clear error and the program keeps running', async () => {
    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    const folder = scratchFolder();
    writeFileSync(Buffer.concat([Buffer.from(join(folder, 'bad')), Buffer.from([0xff]), Buffer.from('name.pdf')]), '%PDF-1.4\n');
    await app.execute(
      `window.__picked = undefined;
       window.__KORVEL_INTERNALS__.invoke('plugin:dialog|open', { options: { title: 'Pick the odd name', defaultPath: arguments[0] } })
         .then((p) => { window.__picked = 'OK ' + JSON.stringify(p); }, (e) => { window.__picked = 'ERR ' + e; });`,
      [folder],
    );
    // The folder's only file, chosen in the list: Home selects it, Return opens it.
    const picked = await answerNativeDialog(app, screen.display, 'Pick the odd name', async (xdotool) => {
      await sleep(600);
      xdotool('key', 'Home');
      await sleep(300);
      xdotool('key', 'Return');
    });
    assert.equal(picked, `ERR the file name is not valid UTF-8: ${join(folder, 'bad\uFFFDname.pdf')}`);
    assert.equal(await app.invoke('plugin:app|name'), 'Korvel PDF Editor');
  });
});
