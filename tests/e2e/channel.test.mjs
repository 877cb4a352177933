// The real interface page calling the host through the command channel, on
// both roads: user messages through the program's web-process extension (file
// bytes as descriptors), and the URI scheme it falls back to without it.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, writeFileSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { makeHeavyDocument } from '../fixtures/channel/make.mjs';
import { launchApp, scratchFolder } from './harness.mjs';

const roads = [
  { road: 'message', env: {} },
  { road: 'scheme', env: { KORVEL_WEB_CHANNEL: 'off' } },
];

// A tree whose scan takes long enough to make calls during it: one made
// once for both roads.
let scanTree;
function longScanTree() {
  if (scanTree) return scanTree;
  const root = scratchFolder('korvel-scan-');
  const folders = 400;
  const perFolder = 60;
  for (let f = 0; f < folders; f++) {
    const dir = join(root, `f${f}`, 'inner');
    mkdirSync(dir, { recursive: true });
    for (let i = 0; i < perFolder; i++) writeFileSync(join(dir, `d${i}.pdf`), '%PDF-1.4\n');
  }
  scanTree = { root, pdfs: folders * perFolder };
  return scanTree;
}

for (const { road, env } of roads)
describe(`command channel, ${road} road`, () => {
  let app;
  let folder;
  before(async () => {
    folder = scratchFolder();
    writeFileSync(join(folder, 'plain.pdf'), '%PDF-1.4\n' + 'x'.repeat(1270));
    writeFileSync(join(folder, 'locked.PDF'), '%PDF-1.4\n/Encrypt 5 0 R\n');
    mkdirSync(join(folder, 'sub'));
    writeFileSync(join(folder, 'sub', 'deep.pdf'), '%PDF-1.7\n');
    writeFileSync(join(folder, 'sub', 'notes.txt'), 'not a pdf');
    app = await launchApp({ env });
  });
  after(() => app?.quit());

  it(`carries every call on the ${road} road and leaves the page no raw channel`, async () => {
    await app.invoke('plugin:fs|exists', { path: folder });
    const roadsSeen = new Set(app.hostLog().filter((e) => e.call).map((e) => e.via));
    assert.deepEqual([...roadsSeen], [road]);
    assert.equal(await app.execute(`return typeof window.__korvel_fast_channel__;`), 'undefined');
    assert.equal(await app.execute(`return typeof window.__KORVEL_INTERNALS__.openFile;`), road === 'message' ? 'function' : 'undefined');
  });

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

  it('carries a body of many pieces whole, and a refused one changes nothing', async () => {
    // Larger than the piece the scheme road sends a body in, and not a multiple of it.
    const size = 40e6 + 7;
    const target = join(folder, 'large.bin');
    const same = await app.evaluate(
      `const [path, size] = args;
       const bytes = new Uint8Array(size);
       for (let i = 0; i < size; i += 997) bytes[i] = (i / 997) & 255;
       bytes[size - 1] = 42;
       const host = window.__KORVEL_INTERNALS__;
       await host.invoke('plugin:fs|write_file', bytes, { headers: { path: encodeURIComponent(path) } });
       const back = new Uint8Array(await host.invoke('plugin:fs|read_file', { path }));
       return back.length === size && back.every((b, i) => b === bytes[i]);`,
      [target, size],
    );
    assert.equal(same, true);
    const written = readFileSync(target);
    assert.equal(written.length, size);
    assert.equal(written[size - 1], 42);
    assert.equal(written[997 * 300], 300 & 255);
    // The scheme road sends such a body ahead of its call, in pieces.
    const write = app.hostLog().filter((e) => e.call === 'plugin:fs|write_file').pop();
    assert.equal(typeof write.upload, road === 'scheme' ? 'string' : 'undefined');

    // A folder where the file should be: refused as a small write is, nothing left beside it.
    mkdirSync(join(folder, 'taken.pdf'));
    const refused = await app.evaluate(
      `const [path, size] = args;
       try {
         await window.__KORVEL_INTERNALS__.invoke('plugin:fs|write_file', new Uint8Array(size), { headers: { path: encodeURIComponent(path) } });
         return 'ok';
       } catch (error) { return error; }`,
      [join(folder, 'taken.pdf'), size],
    );
    assert.equal(refused, `failed to write file ${join(folder, 'taken.pdf')}: Is a directory`);
    assert.deepEqual(readdirSync(join(folder, 'taken.pdf')), []);
    assert.deepEqual(readdirSync(folder).filter((name) => name.includes('.tmp')), []);
  });

  if (road === 'message')
  it('sends a large body a piece a turn: bytes handed away before they are all sent fail the write, and nothing is written', async () => {
    const target = join(folder, 'handed-away.bin');
    writeFileSync(target, 'kept as it was');
    const outcome = await app.evaluate(
      `const [path, size] = args;
       const host = window.__KORVEL_INTERNALS__;
       const bytes = new Uint8Array(size).fill(9);
       const write = host.invoke('plugin:fs|write_file', bytes, { headers: { path: encodeURIComponent(path) } });
       // The call has returned with most pieces still to copy: the page runs, and gives its buffer away.
       const { port1, port2 } = new MessageChannel();
       port1.postMessage(bytes.buffer, [bytes.buffer]);
       port1.close();
       port2.close();
       try {
         await write;
         return 'written';
       } catch (error) {
         return error;
       }`,
      [target, 8e6],
    );
    assert.equal(outcome, 'cannot copy the bytes to send: they changed while they were sent');
    assert.equal(readFileSync(target, 'utf8'), 'kept as it was');
    assert.deepEqual(readdirSync(folder).filter((name) => name.includes('.tmp')), []);
  });

  if (road === 'scheme')
  it('takes the pieces of a body and reads open answers only with the key, and a call only with an upload that came whole', async () => {
    const target = join(folder, 'keep-upload.pdf');
    writeFileSync(target, '%PDF-1.4 keep me');
    const answers = await app.evaluate(
      `const [path] = args;
       const piece = await fetch('korvel://localhost/__korvel_upload__/u1', {
         method: 'POST', body: new Uint8Array(8),
         headers: { 'Korvel-Upload-Offset': '0', 'Content-Type': 'application/octet-stream' } });
       let call;
       try {
         await window.__KORVEL_INTERNALS__.invoke('plugin:fs|write_file', new Uint8Array(8),
           { headers: { path: encodeURIComponent(path), 'Korvel-Upload': 'u1' } });
         call = 'ok';
       } catch (error) { call = error; }
       const range = await fetch('korvel://localhost/__korvel_file__/1', { headers: { 'Korvel-Range': '0-8' } });
       return [piece.status, await piece.text(), call, range.status, await range.text()];`,
      [target],
    );
    assert.deepEqual(answers, [
      403,
      "call refused: it does not come from the program's own pages",
      'cannot read the body of command `plugin:fs|write_file`: no upload of that name is open',
      403,
      "call refused: it does not come from the program's own pages",
    ]);
    assert.equal(readFileSync(target, 'utf8'), '%PDF-1.4 keep me');
  });

  it('refuses a write that brings no bytes and keeps the file whole', async () => {
    const target = join(folder, 'keep.pdf');
    writeFileSync(target, '%PDF-1.4 keep me');
    // Arguments, undefined and a Blob all reach the host as no bytes.
    const answers = await app.evaluate(
      `const [path] = args;
       const out = [];
       for (const body of [{ path }, undefined, new Blob(['%PDF'])]) {
         try {
           await window.__KORVEL_INTERNALS__.invoke('plugin:fs|write_file', body, { headers: { path: encodeURIComponent(path) } });
           out.push('ok');
         } catch (error) { out.push(error); }
       }
       return out;`,
      [target],
    );
    assert.deepEqual(answers, Array(3).fill(
      `failed to write file ${target}: the call brought no bytes to write (send an ArrayBuffer or a Uint8Array)`));
    assert.equal(readFileSync(target, 'utf8'), '%PDF-1.4 keep me');
  });

  it('runs only commands named exactly, a NUL included', async () => {
    await assert.rejects(app.invoke('plugin:fs|exists\u0000zzz', { path: folder }), (error) => {
      assert.doesNotMatch(String(error.message), /^true$/);
      return true;
    });
    assert.equal(await app.invoke('plugin:fs|exists', { path: folder }), true);
  });

  it('answers a small call made during a long scan before the scan ends', async () => {
    const tree = longScanTree();
    const { scanned, smallBeforeScan, times } = await app.evaluate(
      `const [tree, folder] = args;
       const invoke = window.__KORVEL_INTERNALS__.invoke;
       let scanDone = false;
       const scan = invoke('scan_folder_for_pdfs', { folderPath: tree }).then((r) => { scanDone = true; return r; });
       let smallBeforeScan = 0;
       const times = [];
       while (!scanDone) {
         const started = performance.now();
         await invoke('plugin:fs|exists', { path: folder });
         if (!scanDone) {
           smallBeforeScan += 1;
           times.push(performance.now() - started);
         }
       }
       return { scanned: (await scan).length, smallBeforeScan, times };`,
      [tree.root, folder],
    );
    assert.equal(scanned, tree.pdfs);
    // Loose on purpose: on a loaded machine the figure is printed, the order asserted.
    times.sort((a, b) => a - b);
    const at = (q) => (times[Math.min(times.length - 1, Math.floor(q * times.length))] ?? NaN).toFixed(1);
    console.log(`${road} road: ${smallBeforeScan} small calls answered during the scan; median ${at(0.5)} ms, p95 ${at(0.95)} ms, slowest ${at(1)} ms`);
    assert.ok(smallBeforeScan >= 1, 'no small call was answered while the scan ran');
  });

  it('runs no script the program did not serve', async () => {
    const tried = await app.evaluate(`
      window.__inline = 'no';
      const script = document.createElement('script');
      script.textContent = "window.__inline = 'ran'";
      document.head.appendChild(script);
      let evaluated = 'no';
      try { evaluated = eval('"ran"'); } catch { /* refused */ }
      let worker = 'no';
      try { new Worker(URL.createObjectURL(new Blob(['1'], { type: 'text/javascript' }))); worker = 'made'; } catch { /* refused */ }
      await new Promise((r) => setTimeout(r, 100));
      return { inline: window.__inline, evaluated, worker };`);
    assert.deepEqual(tried, { inline: 'no', evaluated: 'no', worker: 'no' });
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

describe('files read by range and handed to workers', () => {
  let app;
  let folder;
  let heavy;
  before(async () => {
    folder = scratchFolder();
    heavy = await makeHeavyDocument(join(folder, 'heavy.pdf'), 4, 3);
    app = await launchApp();
  });
  after(() => app?.quit());

  it('reads any range of a file the host keeps open, and ends short at the end of the file', async () => {
    const expected = readFileSync(heavy);
    const cases = [[0, 8], [1000, 300000], [expected.length - 10, expected.length + 50], [expected.length, expected.length + 5]];
    const slices = await app.evaluate(
      `const [path, cases] = args;
       const file = await window.__KORVEL_INTERNALS__.openFile('plugin:fs|read_file', { path });
       const out = cases.map(([b, e]) => Array.from(new Uint8Array(file.read(b, e))));
       file.close();
       let closed = '';
       try { file.read(0, 1); } catch (e) { closed = String(e); }
       return { size: file.size, out, closed };`,
      [heavy, cases],
    );
    assert.equal(slices.size, expected.length);
    cases.forEach(([b, e], i) => assert.deepEqual(slices.out[i], [...expected.subarray(b, e)], `range ${b}-${e}`));
    assert.match(slices.closed, /no such file/);
    await assert.rejects(
      app.evaluate(`await window.__KORVEL_INTERNALS__.openFile('plugin:fs|read_file', { path: args[0] });`, [join(folder, 'none.pdf')]),
      /failed to open file/,
    );
  });

  it('refuses ranges that are not whole numbers from 0', async () => {
    const answers = await app.evaluate(
      `const [path, cases] = args;
       const file = await window.__KORVEL_INTERNALS__.openFile('plugin:fs|read_file', { path });
       const out = cases.map(([b, e]) => {
         try { return file.read(b === 'Infinity' ? Infinity : b, e === 'Infinity' ? Infinity : e).byteLength; }
         catch (error) { return String(error); }
       });
       file.close();
       return out;`,
      [heavy, [[0, 'Infinity'], [0, 1e300], [1e300, 1e300 + 8], [0.5, 8], [-1, 8], [8, 4], [0, 8]]],
    );
    assert.equal(answers.pop(), 8);
    for (const answer of answers) assert.match(answer, /read: no such file, or the range is not two whole numbers/);
  });

  it('gives bytes a worker can take without a copy, and leaves written bytes transferable', async () => {
    const echoed = await app.evaluate(
      `const [path, written] = args;
       const host = window.__KORVEL_INTERNALS__;
       const bytes = new Uint8Array(await host.invoke('plugin:fs|read_file', { path }));
       await host.invoke('plugin:fs|write_file', bytes, { headers: { path: encodeURIComponent(written), options: '{}' } });
       // A transfer as a worker's would be: the page's policy runs no worker made here.
       const { port1, port2 } = new MessageChannel();
       const answer = new Promise((resolve) => (port2.onmessage = (e) => resolve(new Uint8Array(e.data)[5] + e.data.byteLength)));
       const expected = bytes[5] + bytes.length;
       port1.postMessage(bytes.buffer, [bytes.buffer]);
       const got = await answer;
       port1.close();
       port2.close();
       return { got, expected, detached: bytes.byteLength === 0 };`,
      [heavy, join(folder, 'written.pdf')],
    );
    assert.deepEqual(readFileSync(join(folder, 'written.pdf')), readFileSync(heavy));
    assert.equal(echoed.got, echoed.expected);
    assert.equal(echoed.detached, true);
  });
});

for (const { road, env } of roads)
describe(`viewer reading a document, ${road} road`, () => {
  let app;
  let heavy;
  before(async () => {
    // Larger than what is read whole: the message road reads it by range.
    heavy = await makeHeavyDocument(join(scratchFolder(), 'heavy.pdf'), 6, 70);
    app = await launchApp({ env });
    await app.waitUntilShown();
  });
  after(() => app?.quit());

  it('shows the pages of a heavy document', async () => {
    await app.importDocuments([heavy]);
    await app.waitFor(`return document.querySelector('[data-page-box="1"][data-rendered=true]') !== null;`, { timeout: 30000 });
    assert.equal(await app.execute(`return document.querySelector('[data-testid=page-label]').textContent;`), '6 Pages (Page 1)');
    // Page 1's picture is drawn: noise, not a blank page.
    const inked = await app.execute(`
      const canvas = document.querySelector('[data-page-box="1"] canvas');
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      let dark = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] < 128) dark++;
      return dark / (data.length / 4);`);
    assert.ok(inked > 0.1, `page 1 inked ${inked}`);
    const viaMessage = app.hostLog().some((e) => e.call === 'plugin:fs|read_file' && e.via === 'message');
    assert.equal(viaMessage, road === 'message');
  });
});
