// Fixtures made by code and reader helpers for the OCR tool's tests.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PDFDocument, StandardFonts } from 'pdf-lib';
import { DocumentFonts } from '../shared/documentFonts';
import { installedFontFiles } from './fontTestSupport';

/** A document of A4 pages, each carrying its own printed label. */
export async function makeSource(labels: string[]): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (const label of labels) doc.addPage([595, 842]).drawText(label, { x: 40, y: 800, size: 12, font });
  return doc.save();
}

/** Writes `bytes` into a fresh folder; the file's path. */
export function tempFile(name: string, bytes: Uint8Array): string {
  const path = join(mkdtempSync(join(tmpdir(), 'korvel-ocr-test-')), name);
  writeFileSync(path, bytes);
  return path;
}

/** Runs a reader; throws with its output when it fails. */
export function read(command: string, args: string[]): string {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${result.stderr}${result.stdout}`);
  return result.stdout;
}

/** The text layer's fonts for `doc`, read from the installed files as the build copies them. */
export const installedLayerFonts = (doc: PDFDocument) => new DocumentFonts(doc, installedFontFiles());
