// Build step: THIRD-PARTY-NOTICES.txt, the licences of everything the built
// interface carries that is not ours, made from what the build really put in:
// every npm package one of its chunks or workers holds code of, and every file
// copied from a package or from a system package (fonts), with what was changed
// in it. A piece whose licence text cannot be found stops the build, so the
// list cannot fall behind what ships.
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, isAbsolute, join, relative, resolve, sep } from 'node:path';
import type { Plugin } from 'vite';
import { NOTICES_FILE } from '../ui/shared/noticesFile';

const LICENCE_FILE = /^(licen[cs]e|copying|notice)([._-].*)?$/i;

/** The folder of the npm package a module path lies in, or null. */
export function packageFolderOf(path: string): string | null {
  const clean = path.replace(/[?#].*$/, '').replace(/^\0+/, '');
  const parts = clean.split(/[\\/]/);
  const at = parts.lastIndexOf('node_modules');
  if (at < 0 || at + 1 >= parts.length) return null;
  const length = parts[at + 1].startsWith('@') ? 2 : 1;
  return parts.slice(0, at + 1 + length).join(sep) || null;
}

const MIT_TEXT = (holder: string) => `Copyright (c) ${holder}

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all
copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.`;
const APACHE_TEXT = '/usr/share/common-licenses/Apache-2.0';

// Packages whose files carry another licence than their package's code.
const CARRIED_DATA: Record<string, string> = {
  '@tesseract.js-data/': "The .traineddata files are Tesseract's trained models (tessdata_best), under the Apache License 2.0.",
};

// Packages whose built code holds other libraries compiled in, with those
// libraries' licences in a file of the project's packaging folder.
const COMPILED_IN: Record<string, string> = {
  'tesseract.js-core': 'tesseract-engine-libraries.txt',
};
const NOTICES_FOLDER = resolve(dirname(new URL(import.meta.url).pathname), '../packaging/notices');

const authorOf = (manifest: { author?: string | { name: string } }) =>
  typeof manifest.author === 'string' ? manifest.author.replace(/\s*[<(].*$/, '') : manifest.author?.name;

function packageNotice(folder: string): { title: string; text: string } {
  const manifest = JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8'));
  const files = readdirSync(folder).filter((name) => LICENCE_FILE.test(name)).sort();
  const parts = files.map((name) => readFileSync(join(folder, name), 'utf8').trim());
  // A package that ships no licence file is given its declared licence's text.
  if (parts.length === 0 && manifest.license === 'MIT' && authorOf(manifest))
    parts.push(`The package declares the MIT licence and ships no licence file; its text:\n\n${MIT_TEXT(`${authorOf(manifest)} and contributors`)}`);
  const data = Object.entries(CARRIED_DATA).find(([prefix]) => manifest.name.startsWith(prefix))?.[1];
  if (data) parts.push(`${data}\n\n${readFileSync(APACHE_TEXT, 'utf8').trim()}`);
  const compiled = COMPILED_IN[manifest.name];
  if (compiled) parts.push(readFileSync(join(NOTICES_FOLDER, compiled), 'utf8').trim());
  if (parts.length === 0) throw new Error(`${NOTICES_FILE}: the package ${manifest.name} has no licence file`);
  const licence = String(manifest.license ?? 'see below').replace(/^\((.*)\)$/, '$1');
  return { title: `${manifest.name} ${manifest.version} (${licence})`, text: parts.join('\n\n') };
}

/** The licences a package keeps beside some of its files (PDF.js's fonts and decoders), or none. */
function folderNotice(packageFolder: string, folder: string): { title: string; text: string } | null {
  if (folder === packageFolder) return null;
  const files = readdirSync(folder).filter((name) => LICENCE_FILE.test(name)).sort();
  if (files.length === 0) return null;
  const { title } = packageNotice(packageFolder);
  return {
    title: `${title.replace(/ \(.*$/, '')}: ${relative(packageFolder, folder)}/`,
    text: files.map((name) => `${name}:\n\n${readFileSync(join(folder, name), 'utf8').trim()}`).join('\n\n'),
  };
}

/** The Debian package's copyright file that covers an installed file. */
function systemNotice(path: string): { title: string; text: string } {
  const owner = execFileSync('dpkg-query', ['-S', path], { encoding: 'utf8' }).split(':')[0].trim();
  const version = execFileSync('dpkg-query', ['-W', '-f=${Version}', owner], { encoding: 'utf8' }).trim();
  const copyright = `/usr/share/doc/${owner}/copyright`;
  if (!existsSync(copyright)) throw new Error(`${NOTICES_FILE}: ${path} comes from ${owner}, which has no copyright file`);
  return { title: `${owner} ${version} (Debian package)`, text: readFileSync(copyright, 'utf8').trim() };
}

interface Entry {
  title: string;
  text: string;
  served: Set<string>;
  changes: Set<string>;
}

export function noticesText(entries: Iterable<Entry>): string {
  const sorted = [...entries].sort((a, b) => a.title.localeCompare(b.title));
  const rule = '='.repeat(78);
  const head = [
    'Korvel PDF Editor carries the following third-party software, fonts and data.',
    'Each is listed with what of it is carried and its licence as its authors give it.',
    '',
    ...sorted.map((e) => `  ${e.title}`),
  ].join('\n');
  const body = sorted.map((e) =>
    [
      rule,
      e.title,
      ...[...e.served].sort().map((s) => `  ${s}`),
      ...[...e.changes].sort().map((c) => `  Changed here: ${c}`),
      rule,
      '',
      e.text,
    ].join('\n'),
  );
  return `${[head, ...body].join('\n\n')}\n`;
}

/** The tables of a TrueType or OpenType font with their lengths, or none for other files. */
function fontTables(bytes: Uint8Array): Map<string, number> | null {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length < 12 || ![0x00010000, 0x4f54544f].includes(view.getUint32(0))) return null;
  const count = view.getUint16(4);
  return new Map(Array.from({ length: count }, (_, k) => [String.fromCharCode(...bytes.subarray(12 + 16 * k, 16 + 16 * k)), view.getUint32(24 + 16 * k)]));
}

/** What differs in a copied file from its original, for licences that ask changed files to say so. */
function changeOf(original: Uint8Array, served: Uint8Array): string | undefined {
  if (Buffer.compare(original, served) === 0) return undefined;
  const [before, after] = [fontTables(original), fontTables(served)];
  if (!before || !after) return 'changed from the original';
  const changes: string[] = [];
  const left = [...before.keys()].filter((tag) => !after.has(tag));
  if (left.length > 0) changes.push(`the font tables ${left.join(', ')} are left out`);
  // The only change the build makes to outlines.
  if (before.get('glyf') !== after.get('glyf')) changes.push('its glyphs are padded to even lengths');
  return changes.length > 0 ? changes.join('; ') : 'changed from the original';
}

/**
 * Writes the notices of the npm packages whose code the page's build and its
 * workers bundle, and of every emitted file that names the file it was copied
 * from (`originalFileName`). `worker` goes to the worker builds: they finish
 * before the page's, and `page` writes.
 */
export function thirdPartyNotices(): { page: Plugin; worker: Plugin } {
  const bundled = new Map<string, Set<string>>();
  const copied: { source: string; served: string; bytes: Uint8Array }[] = [];
  let root = process.cwd();
  const absolute = (path: string) => (isAbsolute(path) ? path : [resolve(root, path), resolve(path)].find(existsSync) ?? path);
  const collect: Plugin['generateBundle'] = (_options, bundle) => {
    for (const output of Object.values(bundle)) {
      if (output.type === 'asset') {
        for (const source of output.originalFileNames ?? [])
          copied.push({ source: absolute(source), served: output.fileName, bytes: typeof output.source === 'string' ? Buffer.from(output.source) : output.source });
        continue;
      }
      for (const id of output.moduleIds) {
        const folder = packageFolderOf(absolute(id.replace(/[?#].*$/, '')));
        if (!folder) continue;
        if (!bundled.has(folder)) bundled.set(folder, new Set());
        bundled.get(folder)!.add(output.fileName);
      }
    }
  };
  const worker: Plugin = { name: 'korvel-third-party-notices-worker', apply: 'build', generateBundle: collect };
  const page: Plugin = {
    name: 'korvel-third-party-notices',
    apply: 'build',
    configResolved(config) {
      root = config.root;
    },
    generateBundle(options, bundle) {
      (collect as (this: unknown, ...args: unknown[]) => void).call(this, options, bundle);
      const entries = new Map<string, Entry>();
      const add = (notice: { title: string; text: string }, served: string, changed?: string) => {
        const entry = entries.get(notice.title) ?? { ...notice, served: new Set(), changes: new Set() };
        entries.set(notice.title, entry);
        entry.served.add(served);
        if (changed) entry.changes.add(changed);
      };
      for (const [folder, files] of bundled) add(packageNotice(folder), `code in ${[...files].sort().join(', ')}`);
      for (const { source, served, bytes } of copied) {
        const folder = packageFolderOf(source);
        // Files of our own interface (its public folder, its styles) need no notice.
        if (!folder && !source.startsWith('/usr/')) continue;
        const origin = folder ? relative(dirname(folder), source) : source;
        const change = changeOf(readFileSync(source), bytes);
        add(folder ? packageNotice(folder) : systemNotice(source), `${served} (from ${origin})`, change && `${served}: ${change}`);
        const beside = folder && folderNotice(folder, dirname(source));
        if (beside) add(beside, `${served} (from ${origin})`);
      }
      this.emitFile({ type: 'asset', fileName: NOTICES_FILE, source: noticesText(entries.values()) });
    },
  };
  return { page, worker };
}
