// The real interface page calling the host through the command channel.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launchApp, scratchFolder } from './harness.mjs';

describe('command channel', () => {
  let app;
  let folder;
  before(async () => {
    folder = scratchFolder();
    writeFileSync(join(folder, 'plain.pdf'), '%PDF-1.4\n' + 'x'.repeat(1270));
    writeFileSync(join(folder, 'locked.PDF'), '%PDF-1.4\n/Encrypt 5 0 R\n');
    mkdirSync(join(folder, 'sub'));
    writeFileSync(join(folder, 'sub', 'deep.pdf'), '%PDF-1.7\n');
    writeFileSync(join(folder, 'sub', 'notes.txt'), 'not a pdf');
    app = await launchApp();
  });
  after(() => app?.quit());

  it('describes chosen files with get_file_metadata', async () => {
    const records = await app.invoke('get_file_metadata', {
      paths: [join(folder, 'plain.pdf'), join(folder, 'missing.pdf'), join(folder, 'locked.PDF')],
    });
    assert.deepEqual(
      records.map((r) => [r.name, r.size, r.path, r.full_path, r.is_locked]),
      [
        ['plain.pdf', '1.2 KB', folder, join(folder, 'plain.pdf'), false],
        ['locked.PDF', '24 B', folder, join(folder, 'locked.PDF'), true],
      ],
    );
    assert.match(records[0].date, /^\d{13}$/);
  });

  it('finds every PDF below a folder with scan_folder_for_pdfs', async () => {
    const records = await app.invoke('scan_folder_for_pdfs', { folderPath: folder });
    assert.deepEqual(records.map((r) => r.full_path).sort(), [
      join(folder, 'locked.PDF'),
      join(folder, 'plain.pdf'),
      join(folder, 'sub', 'deep.pdf'),
    ]);
  });

  it('rejects calls with the framework texts as plain strings', async () => {
    await assert.rejects(app.invoke('get_file_metadata', {}), {
      message: 'invalid args `paths` for command `get_file_metadata`: command get_file_metadata missing required key paths',
    });
    await assert.rejects(app.invoke('Get_File_Metadata', { paths: [] }), {
      message: 'Command Get_File_Metadata not found',
    });
    await assert.rejects(app.invoke('plugin:fs|remove', { path: join(folder, 'plain.pdf') }), {
      message: 'Command plugin:fs|remove not allowed by ACL',
    });
    const kind = await app.evaluate(
      `try { await window.__KORVEL_INTERNALS__.invoke('nope'); } catch (e) { return typeof e; }`,
    );
    assert.equal(kind, 'string');
  });

  it('carries file bytes both ways and replaces files whole', async () => {
    const target = join(folder, 'out', 'written.bin');
    mkdirSync(join(folder, 'out'));
    writeFileSync(target, 'old contents that are longer than the new ones');
    const roundTrip = await app.evaluate(
      `const [path] = args;
       const bytes = new Uint8Array(70000).map((_, i) => (i * 7) & 255);
       await window.__KORVEL_INTERNALS__.invoke('plugin:fs|write_file', bytes, {
         headers: { path: encodeURIComponent(path), options: '{}' } });
       const back = new Uint8Array(await window.__KORVEL_INTERNALS__.invoke('plugin:fs|read_file', { path }));
       return back.length === bytes.length && back.every((b, i) => b === bytes[i]);`,
      [target],
    );
    assert.equal(roundTrip, true);
    assert.equal(readFileSync(target).length, 70000);
    const stat = await app.invoke('plugin:fs|stat', { path: target });
    assert.equal(stat.size, 70000);
    assert.equal(await app.invoke('plugin:fs|exists', { path: join(folder, 'nothing') }), false);
    await app.invoke('plugin:fs|mkdir', { path: join(folder, 'a', 'b'), options: { recursive: true } });
    assert.equal(await app.invoke('plugin:fs|exists', { path: join(folder, 'a', 'b') }), true);
    await assert.rejects(app.invoke('plugin:fs|read_file', { path: join(folder, 'nothing') }), /failed to open file/);
  });

  it('answers the path and dialog services', async () => {
    const temp = await app.invoke('plugin:path|resolve_directory', { directory: 12 });
    assert.equal(temp, process.env.TMPDIR?.replace(/\/+$/, '') || '/tmp');
    assert.equal(await app.invoke('plugin:path|join', { paths: [temp, 'merged_1.pdf'] }), `${temp}/merged_1.pdf`);
    app.setDialogs({ pick: [[join(folder, 'plain.pdf')], null], ask: [true] });
    assert.equal(await app.invoke('plugin:dialog|open', { options: { title: 'Pick' } }), join(folder, 'plain.pdf'));
    assert.equal(await app.invoke('plugin:dialog|open', { options: { multiple: true } }), null);
    assert.equal(await app.invoke('plugin:dialog|confirm', { message: 'Remove it?' }), true);
    const shown = app.hostLog().filter((e) => e.dialog);
    assert.deepEqual(shown.map((e) => e.dialog), ['open', 'open', 'confirm']);
    assert.equal(shown[0].title, 'Pick');
    assert.equal(shown[2].message, 'Remove it?');
  });

  it('replaces alert and confirm with native dialogs', async () => {
    app.setDialogs({ ask: [false] });
    const answer = await app.evaluate(`window.alert('Saved 3 files'); return await window.confirm('Delete pages?');`);
    assert.equal(answer, false);
    const shown = app.hostLog().filter((e) => e.dialog === 'message' || e.dialog === 'confirm').slice(-2);
    assert.deepEqual(shown.map((e) => [e.dialog, e.message]), [
      ['message', 'Saved 3 files'],
      ['confirm', 'Delete pages?'],
    ]);
  });

  it('sends new-window links to the system handler and leaves file links alone', async () => {
    await app.evaluate(`
      for (const [href, target] of [['https://example.org/help', '_blank'], ['file:///etc/passwd', '_blank']]) {
        const a = document.createElement('a');
        a.href = href; a.target = target; a.textContent = href;
        document.body.appendChild(a);
        a.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
        a.remove();
      }
      await new Promise((r) => setTimeout(r, 300));`);
    const opened = app.hostLog().filter((e) => e.opener).map((e) => e.url);
    assert.deepEqual(opened, ['https://example.org/help']);
  });
});
