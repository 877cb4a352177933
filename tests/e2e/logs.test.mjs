// The Logs console in the real program: the start-up line, level filters,
// export of the whole log through the save dialog, and "Clear Console".
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fixtures, launchApp, scratchFolder } from './harness.mjs';

const STARTUP_LINE = 'Application initialized successfully. Backend engine: PDFium v98.';
const EMPTY_TEXT = 'No logs to display based on current filters.';

// Rows of the console as [time, level, message] texts.
const consoleRows = (app) =>
  app.execute(
    `const body = document.querySelector('[data-testid=console-body]');
     return [...body.querySelectorAll('[data-level]')].map((row) => [...row.children].map((cell) => cell.textContent));`,
  );
const consoleText = (app) => app.execute(`return document.querySelector('[data-testid=console-body]').textContent;`);
const messageBoxes = (app) => app.hostLog().filter((entry) => entry.dialog === 'message').map((entry) => entry.message);
const saveDialogs = (app) => app.hostLog().filter((entry) => entry.dialog === 'save');

async function waitForHost(app, seen, count) {
  for (let i = 0; seen().length < count; i++) {
    assert.ok(i < 100, 'the host never saw the request');
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Sends an entry the way the logger does, for the levels that no tool of the shell writes.
const logEntry = (app, level, message) =>
  app.execute(
    `const [level, message] = arguments;
     window.dispatchEvent(new CustomEvent('app-log', { detail: { id: crypto.randomUUID(), timestamp: new Date(), level, message } }));`,
    [level, message],
  );

const setFilter = async (app, flag, on) => {
  const box = await app.find(`input[data-flag=${flag}]`);
  const checked = await app.execute(`return document.querySelector(arguments[0]).checked;`, [`input[data-flag=${flag}]`]);
  if (checked !== on) await app.click(box);
};

describe('logs console', () => {
  let app;
  let folder;
  before(async () => {
    folder = scratchFolder('korvel-logs-');
    // Away from UTC, so the console's local time and the file's UTC time differ.
    app = await launchApp({ env: { TZ: 'Asia/Kolkata' } });
    await app.waitUntilShown();
  });
  after(() => app?.quit());

  it('shows the start-up line in local time, usable before anything is imported', async () => {
    await app.click(await app.find('[data-tool="Logs"]'));
    await app.waitFor(`return document.querySelector('[data-testid=console-body]') !== null;`);
    assert.match(await app.execute(`return document.querySelector('[data-testid=system-console] h2').textContent;`), /^System Console$/);
    const rows = await consoleRows(app);
    assert.equal(rows.length, 1);
    assert.match(rows[0][0], /^\[\d{2}:\d{2}:\d{2}\.\d{3}\]$/);
    assert.deepEqual(rows[0].slice(1), ['[INFO]', STARTUP_LINE]);
    const levelColumn = await app.execute(`return document.querySelector('[data-level] > :nth-child(2)').getBoundingClientRect().width;`);
    assert.equal(levelColumn, 64);
    // The options column is greyed without a document.
    assert.equal(await app.execute(`return getComputedStyle(document.querySelector('[data-testid=options-content]')).pointerEvents;`), 'none');
  });

  it('filters by level: each box hides its own level only; all off shows the empty text', async () => {
    app.setDialogs({ pick: [[join(fixtures, 'shell', 'plain.pdf'), join(fixtures, 'shell', 'locked.pdf')]] });
    await app.click(await app.findByText('Import', 'header button'));
    await app.click(await app.findByText('Import File', 'button'));
    await app.waitFor(`return document.querySelector('[aria-label="Password Required"]') !== null;`);
    await app.click(await app.findByText('Skip File', 'button'));
    await app.click(await app.findByText('Done', 'button'));
    await logEntry(app, 'ERROR', 'Split failed:\nsecond line');

    const levels = async () => (await consoleRows(app)).map((row) => row[1]);
    await app.eventually(async () => assert.deepEqual(await levels(), ['[INFO]', '[INFO]', '[WARN]', '[ERROR]']));
    const labels = await app.execute(`return [...document.querySelectorAll('input[data-flag]')].map((box) => box.parentElement.textContent);`);
    assert.deepEqual(labels, ['Errors', 'Warnings', 'Information']);

    await setFilter(app, 'error', false);
    await app.eventually(async () => assert.deepEqual(await levels(), ['[INFO]', '[INFO]', '[WARN]']));
    await setFilter(app, 'info', false);
    await app.eventually(async () => assert.deepEqual(await levels(), ['[WARN]']));
    await setFilter(app, 'warn', false);
    await app.eventually(async () => assert.equal(await consoleText(app), EMPTY_TEXT));
    await setFilter(app, 'error', true);
    await app.eventually(async () =>
      assert.deepEqual((await consoleRows(app)).map((row) => row.slice(1)), [['[ERROR]', 'Split failed:\nsecond line']]),
    );
    await setFilter(app, 'error', false);
  });

  it('exports every entry, filters aside, as UTC lines; the console showed local time', async () => {
    const path = join(folder, 'exported.log');
    app.setDialogs({ pick: [[path]] });
    await app.click(await app.findByText('Export Logs', 'button'));
    await waitForHost(app, () => messageBoxes(app), 1);
    assert.deepEqual(messageBoxes(app), [`Logs exported successfully to ${path}`]);
    const [dialog] = saveDialogs(app);
    assert.deepEqual([dialog.title, dialog.defaultPath, dialog.filters], ['', 'korvel_pdf_editor_logs.log', [{ name: 'Log File', extensions: ['log', 'txt'] }]]);

    const text = readFileSync(path, 'utf8');
    assert.ok(!text.endsWith('\n') && !text.startsWith('\uFEFF'));
    const lines = text.split('\n');
    const stamp = '\\[(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z)\\]';
    const expected = [
      ['INFO', STARTUP_LINE],
      ['INFO', 'Successfully imported file: plain.pdf (861 B)'],
      ['WARN', 'Imported password-protected file: locked.pdf. Added to unlock queue.'],
      ['ERROR', 'Split failed:'],
    ];
    expected.forEach(([level, message], i) => assert.match(lines[i], new RegExp(`^${stamp} \\[${level}\\] ${message.replace(/[.()]/g, '\\$&')}$`)));
    assert.equal(lines[4], 'second line');
    assert.equal(lines.length, 5);

    // The same moment: local (UTC+05:30) in the console, UTC in the file.
    await setFilter(app, 'info', true);
    const shown = (await consoleRows(app))[0][0].slice(1, -1);
    const utc = new Date(lines[0].slice(1, 25));
    const local = new Date(utc.getTime() + 330 * 60_000).toISOString().slice(11, 23);
    assert.equal(shown, local);
    assert.notEqual(shown.slice(0, 2), lines[0].slice(12, 14));
  });

  it('a cancelled dialog writes nothing and shows no message; a failed write says so', async () => {
    const boxes = messageBoxes(app).length;
    app.setDialogs({ pick: [null, [join(folder, 'missing-folder', 'out.log')]] });
    await app.click(await app.findByText('Export Logs', 'button'));
    await waitForHost(app, () => saveDialogs(app), 2);
    await app.click(await app.findByText('Export Logs', 'button'));
    await waitForHost(app, () => messageBoxes(app), boxes + 1);
    assert.deepEqual(messageBoxes(app).slice(boxes), ['Failed to export logs.']);
    assert.equal(existsSync(join(folder, 'missing-folder')), false);
    await setFilter(app, 'warn', true);
    await setFilter(app, 'error', true);
    assert.equal((await consoleRows(app)).length, 4, 'the log is unchanged');
  });

  it('"Clear Console" empties the log at once; an export then writes an empty file; later entries show', async () => {
    await app.click(await app.findByText('Clear Console', 'button'));
    await app.eventually(async () => assert.equal(await consoleText(app), EMPTY_TEXT));

    const path = join(folder, 'empty.log');
    const boxes = messageBoxes(app).length;
    app.setDialogs({ pick: [[path]] });
    await app.click(await app.findByText('Export Logs', 'button'));
    await waitForHost(app, () => messageBoxes(app), boxes + 1);
    assert.equal(messageBoxes(app).at(-1), `Logs exported successfully to ${path}`);
    assert.equal(readFileSync(path).length, 0);

    await logEntry(app, 'WARN', 'after clearing');
    await app.eventually(async () =>
      assert.deepEqual((await consoleRows(app)).map((row) => row.slice(1)), [['[WARN]', 'after clearing']]),
    );
  });

  it('a long log scrolls inside the console body, which does not follow new entries', async () => {
    for (let i = 0; i < 120; i++) await logEntry(app, 'INFO', `entry ${i}`);
    const scroll = () =>
      app.execute(`const body = document.querySelector('[data-testid=console-body]');
        const workspace = document.querySelector('[data-testid=workspace]');
        return { body: body.scrollTop, overflows: body.scrollHeight > body.clientHeight, workspace: workspace.scrollHeight > workspace.clientHeight };`);
    assert.deepEqual(await scroll(), { body: 0, overflows: true, workspace: false });
    await logEntry(app, 'INFO', 'one more');
    assert.equal((await scroll()).body, 0);
  });
});
