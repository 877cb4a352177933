// The Encrypt tool in the real program: the files it writes open in qpdf with
// the passwords given and carry the permissions chosen; an encrypted source
// shows as protected and its run fails without writing.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { PDFDocument, PDFName, PDFString, StandardFonts } from 'pdf-lib';
import { launchApp, scratchFolder } from './harness.mjs';

const PAGE_TEXT = 'Encrypt fixture page';
const OPEN_FIELD = 'input[placeholder="Require to open PDF (optional)"]';
const OWNER_FIELD = 'input[placeholder="Require to change permissions"]';
const FLAGS = ['allowPrinting', 'allowModifying', 'allowCopying', 'allowAnnotating'];

async function makeFixtures(folder) {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  doc.addPage([300, 200]).drawText(PAGE_TEXT, { x: 30, y: 100, size: 14, font });
  const plain = join(folder, 'Report.PDF');
  writeFileSync(plain, await doc.save());
  const locked = join(folder, 'locked.pdf');
  execFileSync('qpdf', ['--encrypt', 'user', 'owner', '256', '--', plain, locked]);
  // Many small objects kept in object streams, as TeX writes its manuals.
  const many = await PDFDocument.create();
  const manyFont = await many.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= 200; n++) {
    const page = many.addPage([300, 200]);
    page.drawText(`${PAGE_TEXT} ${n}`, { x: 30, y: 100, size: 14, font: manyFont });
    const links = [0, 1, 2].map((i) =>
      many.context.register(many.context.obj({ Type: 'Annot', Subtype: 'Link', Rect: [30, 20 + i * 20, 200, 35 + i * 20], A: { S: 'URI', URI: PDFString.of(`https://example.org/${n}/${i}`) } })),
    );
    page.node.set(PDFName.of('Annots'), many.context.obj(links));
  }
  const packed = join(folder, 'packed.pdf');
  writeFileSync(packed, await many.save({ useObjectStreams: true }));
  return { plain, locked, packed };
}

/** qpdf's account of the file's encryption: its lines, and the "key = value" or "key: value" ones by key. */
function showEncryption(file, password) {
  const out = execFileSync('qpdf', ['--show-encryption', `--password=${password}`, file], { encoding: 'utf8' });
  const lines = out.split('\n');
  return { lines, fields: Object.fromEntries(lines.filter((l) => / = |: /.test(l)).map((l) => l.split(/ = |: /))) };
}

describe('Encrypt tool', () => {
  let app;
  let folder;
  let files;
  const textOf = (css) => app.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [css]);
  const clickText = async (text, css) => app.click(await app.findByText(text, css));
  const notices = () => app.execute(`return window.__notices.splice(0);`);
  const savesSeen = () => app.hostLog().filter((entry) => entry.dialog === 'save');
  const messagesSeen = () => app.hostLog().filter((entry) => entry.dialog === 'message');
  async function waitUntil(test, failure) {
    for (let i = 0; !test(); i++) {
      assert.ok(i < 100, failure);
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  const statusIs = (text) => app.waitFor(`return document.querySelector('[data-testid=encrypt-status] h3')?.textContent === arguments[0];`, { args: [text] });

  // Opening the tool afresh mounts new settings: empty passwords, every permission on.
  async function openTool() {
    await app.click(await app.find('[data-tool="Merge"]'));
    await app.click(await app.find('[data-tool="Encrypt"]'));
    await app.waitFor(`return document.querySelector('[data-testid=encrypt-options]') !== null;`);
  }


  // Fills the panel, presses "Encrypt & Save", answers the save dialog and
  // returns the notices of the run (none when it was cancelled).
  async function encrypt({ open = '', owner = '', off = [] }, answer) {
    if (open) await app.type(await app.find(OPEN_FIELD), open);
    if (owner) await app.type(await app.find(OWNER_FIELD), owner);
    for (const flag of off) await app.click(await app.find(`[data-permission=${flag}]`));
    app.setDialogs({ pick: [answer] });
    const saves = savesSeen().length;
    // Earlier notices stack over the foot of the options column until they go.
    await app.waitFor(`return document.querySelector('[data-sonner-toast]') === null;`, { timeout: 10000 });
    await clickText('Encrypt & Save', 'button');
    await waitUntil(() => savesSeen().length > saves, 'the save dialog was never asked for');
    if (answer) await app.waitFor(`return window.__notices.length > 0;`);
    else await app.evaluate(`await new Promise((r) => setTimeout(r, 300));`);
    await app.waitFor(`return !document.querySelector('[data-testid=encrypt-busy]');`);
    return notices();
  }

  before(async () => {
    folder = scratchFolder('korvel-encrypt-');
    files = await makeFixtures(folder);
    app = await launchApp();
    await app.waitUntilShown();
    await app.recordNotices();
    await clickText('Import', 'header button');
    app.setDialogs({ pick: [[files.plain, files.locked, files.packed]] });
    await clickText('Import File', 'button');
    const passwordField = '[role=dialog][aria-label="Password Required"] input[type=password]';
    await app.waitFor(`return document.querySelector(arguments[0]) !== null;`, { args: [passwordField] });
    await app.type(await app.find(passwordField), 'user\uE007');
    await app.waitFor(`return document.querySelector('[role=dialog][aria-label="Password Required"]') === null;`);
    await clickText('Done', 'button');
    await app.click(await app.find('[data-tool="Encrypt"]'));
  });
  after(() => app?.quit());

  it('shows an unencrypted document as unprotected, with both passwords not set', async () => {
    await statusIs('Document is Unprotected');
    assert.equal(await textOf('[data-testid=document-picker]'), 'Report.PDF');
    assert.equal(
      await textOf('[data-testid=encrypt-view]'),
      'Security & EncryptionProtect your PDF with passwords and restrict permissions.' +
        'Document is UnprotectedThis document currently has no security restrictions. Anyone can open, edit, print, and copy from this file. ' +
        'Use the panel on the right to apply AES-256 encryption.' +
        'Current StatusDocument Open PasswordNot SetPermissions PasswordNot Set',
    );
    assert.equal(await app.execute(`return getComputedStyle(document.querySelector('[data-testid=encrypt-status-table] div')).textTransform;`), 'uppercase');
  });

  it('asks for a password before anything else when both are empty', async () => {
    await openTool();
    const saves = savesSeen().length;
    await clickText('Encrypt & Save', 'button');
    await waitUntil(() => messagesSeen().length > 0, 'no message box was shown');
    assert.deepEqual(messagesSeen().map((m) => m.message), ['Please set at least one password (Open or Permissions).']);
    assert.equal(savesSeen().length, saves, 'no save dialog');
    assert.deepEqual(await notices(), []);
  });

  it('shows the recommendation while a permission is off and no permissions password is set', async () => {
    await openTool();
    const hint = () => app.execute(`return document.querySelector('[data-testid=owner-password-hint]')?.textContent ?? null;`);
    const checked = () => app.execute(`return arguments[0].map((f) => document.querySelector('[data-permission=' + f + '] input').checked);`, [FLAGS]);
    assert.equal(await hint(), null);
    await app.click(await app.find('[data-permission=allowCopying]'));
    assert.deepEqual(await checked(), [true, true, false, true]);
    assert.equal(await hint(), 'Recommended to set an owner password when restricting permissions.');
    await app.type(await app.find(OWNER_FIELD), 'x');
    assert.equal(await hint(), null);
    await app.type(await app.find(OWNER_FIELD), '\uE003'); // Backspace
    assert.notEqual(await hint(), null);
    await app.click(await app.find('[data-permission=allowCopying] input'));
    assert.equal(await hint(), null);
  });

  // [case, settings, the password qpdf opens it with, P, qpdf's permission lines]
  const cases = [
    ['an open password only', { open: 'open-pass' }, 'open-pass', '-4', { 'print low resolution': 'allowed', 'modify other': 'allowed' }],
    [
      'a permissions password only, every permission off',
      { owner: 'owner-pass', off: FLAGS },
      '',
      '-64',
      {
        'print low resolution': 'not allowed',
        'modify other': 'not allowed',
        'extract for any purpose': 'not allowed',
        'modify annotations': 'not allowed',
        'modify forms': 'allowed',
        'modify document assembly': 'allowed',
      },
    ],
    [
      'both passwords, annotating off',
      { open: 'open-pass', owner: 'owner-pass', off: ['allowAnnotating'] },
      'open-pass',
      '-36',
      { 'modify annotations': 'not allowed', 'modify forms': 'allowed', 'print low resolution': 'allowed' },
    ],
  ];
  for (const [name, settings, password, p, lines] of cases) {
    it(`writes _secured.pdf that qpdf decrypts: ${name}`, async () => {
      await openTool();
      const out = join(folder, `${name.replaceAll(/\W+/g, '-')}.pdf`);
      assert.deepEqual(await encrypt(settings, [out]), ['success Document encrypted successfully!']);
      const dialog = savesSeen().at(-1);
      assert.deepEqual([dialog.title, dialog.defaultPath, dialog.filters], ['Save Encrypted PDF', 'Report_secured.pdf', [{ name: 'PDF Document', extensions: ['pdf'] }]]);

      execFileSync('qpdf', ['--check', `--password=${password}`, out]);
      const { fields: shown } = showEncryption(out, password);
      assert.equal(shown.R, '6');
      assert.equal(shown.P, p);
      assert.equal(shown['file encryption method'], 'AESv3');
      for (const [line, value] of Object.entries(lines)) assert.equal(shown[line], value, line);
      if (settings.open) {
        const wrong = spawnSync('qpdf', ['--check', '--password=wrong', out]);
        assert.notEqual(wrong.status, 0, 'a wrong password opens the file');
      }
      if (settings.owner) assert.ok(showEncryption(out, settings.owner).lines.includes('Supplied password is owner password'));

      const decrypted = join(folder, 'decrypted.pdf');
      execFileSync('qpdf', ['--decrypt', `--password=${password}`, out, decrypted]);
      const info = execFileSync('pdfinfo', [decrypted], { encoding: 'utf8' });
      assert.match(info, /^Creator:\s+Brannock$/m);
      assert.match(info, /^Producer:\s+Brannock$/m);
      assert.match(info, /^Encrypted:\s+no$/m);
      assert.match(execFileSync('pdftotext', [decrypted, '-'], { encoding: 'utf8' }), new RegExp(PAGE_TEXT));
    });
  }

  it('ends without a trace when the save dialog is cancelled', async () => {
    await openTool();
    const saves = savesSeen().length;
    assert.deepEqual(await encrypt({ open: 'open-pass' }, null), []);
    assert.equal(savesSeen().length, saves + 1);
  });

  it('shows an encrypted document as protected; its run asks for a path, fails and writes nothing', async () => {
    await app.pickDocument('locked.pdf');
    await statusIs('Document is Already Protected');
    assert.match(
      await textOf('[data-testid=encrypt-status]'),
      /^Document is Already ProtectedThis document is already encrypted\. Modifying encryption settings on an already secured file is not supported\.$/,
    );
    await openTool();
    const out = join(folder, 'locked-again.pdf');
    // A rewriting tool names the reason: the source is password-protected.
    assert.deepEqual(await encrypt({ open: 'new-pass' }, [out]), ['error The document is password-protected, so this tool cannot rewrite it.']);
    assert.equal(savesSeen().at(-1).defaultPath, 'locked_secured.pdf');
    assert.equal(existsSync(out), false);

    await app.pickDocument('Report.PDF');
    await statusIs('Document is Unprotected');
  });

  it('keeps a file with object streams about as small as qpdf does', async () => {
    await app.pickDocument('packed.pdf');
    await statusIs('Document is Unprotected');
    await openTool();
    const out = join(folder, 'packed_secured.pdf');
    assert.deepEqual(await encrypt({ open: 'open-pass' }, [out]), ['success Document encrypted successfully!']);
    execFileSync('qpdf', ['--check', '--password=open-pass', out]);
    const theirs = join(folder, 'packed_qpdf.pdf');
    execFileSync('qpdf', ['--encrypt', 'open-pass', 'open-pass', '256', '--', files.packed, theirs]);
    const ratio = statSync(out).size / statSync(theirs).size;
    assert.ok(ratio < 1.1, `our file is ${ratio.toFixed(2)} times qpdf's`);
    const decrypted = join(folder, 'packed_decrypted.pdf');
    execFileSync('qpdf', ['--decrypt', '--password=open-pass', out, decrypted]);
    assert.match(execFileSync('pdfinfo', [decrypted], { encoding: 'utf8' }), /^Pages:\s+200$/m);
    assert.match(execFileSync('pdftotext', ['-f', '200', '-l', '200', decrypted, '-'], { encoding: 'utf8' }), new RegExp(`${PAGE_TEXT} 200`));
    await app.pickDocument('Report.PDF');
    await statusIs('Document is Unprotected');
  });
});
