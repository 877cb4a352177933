// Fixtures made by code and reader helpers for this folder's tests.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import type { MergeSource, PageSize } from '../organize/merge/mergeEngine';

/** A document with one labelled page per size given. */
export async function makePdf(sizes: PageSize[], label = 'Page'): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  sizes.forEach((size, i) => doc.addPage(size).drawText(`${label} ${i + 1}`, { x: 40, y: 40, size: 12, font }));
  return doc.save();
}

export const source = (name: string, bytes: Uint8Array): MergeSource => ({ name, read: async () => bytes });

export function scratch(): string {
  return mkdtempSync(join(tmpdir(), 'korvel-merge-test-'));
}

export function writeTemp(folder: string, name: string, bytes: Uint8Array): string {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

/** Runs a reader; throws with its output when it fails. */
export function run(command: string, args: string[]): string {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${result.stderr}${result.stdout}`);
  return result.stdout;
}
