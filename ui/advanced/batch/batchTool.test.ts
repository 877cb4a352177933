import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { encryptPdf } from '../../security/encrypt/engine';
import { pageTexts, pdfInfo, qpdfCheck } from '../../testing/testReaders';
import { COMPLETED_MESSAGE, FOLDER_DIALOG_TITLE, NO_FILES_MESSAGE, NO_PICTURE_MESSAGE, NO_USER_PASSWORD_MESSAGE, runBatch } from './batchTool';
import { A4, config, makePdf, makeSources, outputs, record, recordingSteps, scratch, threeFileRun, writeTemp } from '../../testing/batchTestSupport';

let sources: string;
let files: DocumentRecord[];
beforeAll(async () => ({ sources, files } = await makeSources()));

describe('a run over three files, one of them damaged', () => {
  it.each([
    ['Watermark', {}, ['Report_watermarked.pdf', 'notes_watermarked.pdf']],
    ['Encrypt', { encryptPassword: 'user', encryptOwnerPassword: 'owner' }, ['Report_encrypted.pdf', 'notes_encrypted.pdf']],
    ['Compress', { compressQuality: 'Medium' }, ['Report_compressed.pdf', 'notes_compressed.pdf']],
    ['Compress', { compressQuality: 'High' }, ['Report_compressed.pdf', 'notes_compressed.pdf']],
  ] as const)('%s %j writes the outputs of the two sound files and logs each outcome', async (action, changes, written) => {
    const out = scratch();
    const { steps, seen, done } = recordingSteps(out);
    await runBatch(files, config({ action, ...changes }), steps);
    expect(outputs(out)).toEqual([...written].sort());
    expect(done).toEqual([0, 1, 2]);
    expect(seen).toEqual(threeFileRun(action));
    for (const name of written) {
      const path = join(out, name);
      if (action !== 'Encrypt') {
        qpdfCheck(path);
        continue;
      }
      execFileSync('qpdf', ['--check', '--password=user', path]);
      expect(execFileSync('pdfinfo', ['-upw', 'user', path], { encoding: 'utf8' })).toMatch(/^Encrypted:\s+yes \(.*algorithm:AES-256/m);
      expect(spawnSync('pdfinfo', [path]).status).not.toBe(0);
      expect(spawnSync('pdfinfo', ['-opw', 'owner', path]).status).toBe(0);
    }
    if (action === 'Watermark')
      expect(execFileSync('mutool', ['trace', join(out, written[1])], { encoding: 'utf8' })).toMatch(/font="Helvetica-Bold"[^]*unicode="C"/);
    if (action === 'Compress') expect(pdfInfo(join(out, written[0])).Pages).toBe('2');
  });
});

describe('per-file failures', () => {
  it('fails an already encrypted file for "Encrypt" and goes on', async () => {
    const locked = writeTemp(sources, 'locked.pdf', await encryptPdf(await makePdf([A4]), 'pw'));
    const out = scratch();
    const { steps, seen } = recordingSteps(out);
    await runBatch([record(locked), files[2]], config({ action: 'Encrypt', encryptPassword: 'user' }), steps);
    expect(seen.filter((line) => /^(info|error)/.test(line))).toEqual([
      expect.stringMatching(/^error Batch process failed for locked\.pdf: This PDF is already password-protected/),
      'info Batch Encrypt successful for notes',
    ]);
    expect(outputs(out)).toEqual(['notes_encrypted.pdf']);
  });

  it.each(['High', 'Medium'])('refuses an encrypted file for "Compress" %s, saying why, and writes nothing for it', async (compressQuality) => {
    // Without object streams: the case that once came back re-packed, still encrypted and unreadable.
    const plain = writeTemp(sources, 'plain.pdf', await makePdf([A4]));
    const locked = join(sources, 'locked-compress.pdf');
    execFileSync('qpdf', ['--object-streams=disable', '--encrypt', 'user', 'owner', '256', '--', plain, locked]);
    const out = scratch();
    const { steps, seen } = recordingSteps(out);
    await runBatch([record(locked), files[2]], config({ action: 'Compress', compressQuality }), steps);
    expect(seen.filter((line) => /^(info|error)/.test(line))).toEqual([
      'error Batch process failed for locked-compress.pdf: Failed to compress PDF: the document is password-protected',
      'info Batch Compress successful for notes',
    ]);
    expect(outputs(out)).toEqual(['notes_compressed.pdf']);
  });

  it('marks each failed file with its reason and ends with the counts, also when every file failed', async () => {
    const out = scratch();
    const { steps, seen, failures } = recordingSteps(out);
    await runBatch(files, config({ action: 'Encrypt', encryptPassword: 'user' }), steps);
    expect(failures.at(0)).toEqual({});
    expect(failures.at(-1)).toEqual({ [files[1].full_path]: expect.stringMatching(/\S/) });
    expect(seen.at(-1)).toBe('alert Batch process completed! 2 files succeeded, 1 failed.');

    const missing = record(writeTemp(scratch(), 'gone.pdf', new Uint8Array(1)));
    rmSync(missing.full_path);
    const again = recordingSteps(out);
    await runBatch([files[1], missing], config({ action: 'Compress' }), again.steps);
    expect(again.seen.at(-1)).toBe('alert Batch process completed! 0 files succeeded, 2 failed.');
    expect(again.failures.at(-1)).toEqual({ [files[1].full_path]: expect.stringMatching(/\S/), [missing.full_path]: expect.stringMatching(/ENOENT/) });
  });

  it.each([
    ['a picture that cannot be read', 'missing.png', /ENOENT/],
    ['a picture that is not one', 'bad.png', /PNG/],
  ])('fails the file of an image watermark with %s', async (_, picture, message) => {
    writeFileSync(join(sources, 'bad.png'), 'no picture here');
    const out = scratch();
    const { steps, seen } = recordingSteps(out);
    await runBatch([files[0]], config({ watermarkType: 'Image', watermarkImagePath: join(sources, picture) }), steps);
    expect(seen.find((line) => line.startsWith('error'))).toMatch(message);
    expect(outputs(out)).toEqual([]);
  });
});

describe('output names', () => {
  it.each([
    ['Watermark', {}, '_watermarked.pdf'],
    ['Encrypt', { encryptPassword: 'user' }, '_encrypted.pdf'],
    ['Compress', { compressQuality: 'High' }, '_compressed.pdf'],
  ] as const)('%s gives same-named sources and an existing file each a name of their own', async (action, changes, suffix) => {
    const [first, second] = [scratch(), scratch()];
    const sameNamed = [
      record(writeTemp(first, 'Report.PDF', await makePdf([A4], { text: 'First report' }))),
      record(writeTemp(second, 'Report.PDF', await makePdf([A4, A4], { text: 'Second report' }))),
    ];
    const out = scratch();
    const existing = writeTemp(out, `Report${suffix}`, new TextEncoder().encode('kept as it was'));
    const { steps, seen } = recordingSteps(out);
    await runBatch(sameNamed, config({ action, ...changes }), steps);
    expect(outputs(out)).toEqual([`Report (2)${suffix}`, `Report (3)${suffix}`, `Report${suffix}`]);
    expect(readFileSync(existing, 'utf8')).toBe('kept as it was');
    // The watermark's letters come first in the text of a watermarked page.
    const lastLines = (name: string) =>
      pageTexts(join(out, name), action === 'Encrypt' ? 'user' : undefined).map((text) => text.split('\n').at(-1));
    expect(lastLines(`Report (2)${suffix}`)).toEqual(['First report']);
    expect(lastLines(`Report (3)${suffix}`)).toEqual(['Second report', 'Second report']);
    expect(seen.filter((line) => line.includes('written as'))).toEqual([
      `info Report.PDF: written as Report (2)${suffix}, since Report${suffix} is taken`,
      `info Report.PDF: written as Report (3)${suffix}, since Report${suffix} is taken`,
    ]);
  });
});

describe('runs that do not get going', () => {
  it.each([
    ['an image watermark without a picture', { watermarkType: 'Image', watermarkImagePath: '' }, NO_PICTURE_MESSAGE],
    ['encryption without a user password', { action: 'Encrypt', encryptOwnerPassword: 'owner' }, NO_USER_PASSWORD_MESSAGE],
  ] as const)('refuses %s before asking for a folder, naming the field', async (_, changes, message) => {
    const { steps, seen } = recordingSteps(scratch());
    await runBatch(files, config(changes), steps);
    expect(seen).toEqual([`alert ${message}`]);
  });


  it('asks for files first when the list is empty, and shows nothing else', async () => {
    const { steps, seen } = recordingSteps('/out');
    await runBatch([], config({}), steps);
    expect(seen).toEqual([`alert ${NO_FILES_MESSAGE}`]);
  });

  it.each([null, ''])('ends at once, idle and completed, when the folder dialog answers %j', async (answer) => {
    const { steps, seen, done } = recordingSteps(answer);
    await runBatch(files, config({}), steps);
    expect(seen).toEqual([`ask ${FOLDER_DIALOG_TITLE}`, 'processing false', 'current -1', `alert ${COMPLETED_MESSAGE}`]);
    expect(done).toEqual([]);
  });

  it('ends the same way when the folder dialog fails', async () => {
    const { steps, seen } = recordingSteps(null, { askFolder: async () => Promise.reject('dialog failed') });
    await runBatch(files, config({}), steps);
    expect(seen).toEqual(['processing false', 'current -1', `alert ${COMPLETED_MESSAGE}`]);
  });
});
