import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { packageFolderOf, thirdPartyNotices } from './thirdPartyNotices';

const modules = resolve('node_modules');
const NANUM = '/usr/share/fonts/truetype/nanum/NanumGothicCoding.ttf';

/** The start of a TrueType file that lists these tables (and holds none), of these lengths. */
function fontWith(tags: string[], lengths: Record<string, number> = {}) {
  const bytes = new Uint8Array(12 + 16 * tags.length);
  const view = new DataView(bytes.buffer);
  view.setUint32(0, 0x00010000);
  view.setUint16(4, tags.length);
  tags.forEach((tag, i) => {
    bytes.set([...tag].map((c) => c.charCodeAt(0)), 12 + 16 * i);
    view.setUint32(24 + 16 * i, lengths[tag] ?? 0);
  });
  return bytes;
}

/** A package folder under a fresh node_modules, with these files. */
function fakePackage(name: string, manifest: object, files: Record<string, string | Uint8Array>) {
  const folder = join(mkdtempSync(join(tmpdir(), 'korvel-notices-')), 'node_modules', name);
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'package.json'), JSON.stringify({ name, version: '1.0.0', ...manifest }));
  for (const [file, content] of Object.entries(files)) writeFileSync(join(folder, file), content);
  return folder;
}

/** What the page's plugin writes for a bundle of these chunks' modules and copied assets. */
function noticesFor(moduleIds: string[], assets: { fileName: string; original: string; source: Uint8Array }[]) {
  const { page } = thirdPartyNotices();
  let written = '';
  const bundle = {
    'assets/index.js': { type: 'chunk', fileName: 'assets/index.js', moduleIds },
    ...Object.fromEntries(assets.map((a) => [a.fileName, { type: 'asset', fileName: a.fileName, originalFileNames: [a.original], source: a.source }])),
  };
  const emitFile = ({ source }: { source: string }) => (written = source);
  (page.generateBundle as (...args: unknown[]) => void).call({ emitFile }, {}, bundle);
  return written;
}

describe('third-party notices', () => {
  it.each([
    ['/r/node_modules/react/index.js', '/r/node_modules/react'],
    ['/r/node_modules/@pdf-lib/fontkit/dist/fontkit.es.js', '/r/node_modules/@pdf-lib/fontkit'],
    ['/r/node_modules/a/node_modules/b/c.js', '/r/node_modules/a/node_modules/b'],
    ['/r/node_modules/pdfjs-dist/build/pdf.worker.min.mjs?url', '/r/node_modules/pdfjs-dist'],
    ['/r/ui/main.tsx', null],
    ['\0vite/preload-helper.js', null],
  ])('the package of %s is %s', (path, folder) => {
    expect(packageFolderOf(path)).toBe(folder);
  });

  it('name each bundled package and copied font with its licence, and say what was changed', () => {
    const fonts = fakePackage('fakefont', { license: 'OFL-1.1' }, {
      NOTICE: 'the fake font licence',
      LICENSE: 'its code licence',
      'font.ttf': fontWith(['cmap', 'glyf', 'GSUB', 'GPOS']),
      'odd.ttf': fontWith(['cmap', 'glyf', 'GSUB'], { glyf: 999 }),
    });
    const text = noticesFor(
      [join(modules, 'react/index.js'), join(modules, '@pdf-lib/fontkit/dist/fontkit.es.js'), resolve('ui/main.tsx')],
      [
        { fileName: 'fonts/font.ttf', original: join(fonts, 'font.ttf'), source: fontWith(['cmap', 'glyf']) },
        { fileName: 'fonts/odd.ttf', original: join(fonts, 'odd.ttf'), source: fontWith(['cmap', 'glyf'], { glyf: 1004 }) },
        { fileName: 'fonts/NanumGothicCoding.ttf', original: NANUM, source: readFileSync(NANUM) },
        { fileName: 'favicon.svg', original: resolve('ui/public/favicon.svg'), source: new Uint8Array([1]) },
      ],
    );
    const react = JSON.parse(readFileSync(join(modules, 'react/package.json'), 'utf8')).version;
    expect(text).toContain(`  react ${react} (MIT)\n`);
    expect(text).toContain(readFileSync(join(modules, 'react/LICENSE'), 'utf8').trim());
    // fontkit ships no licence file: the MIT text stands in, with its author.
    expect(text).toMatch(/@pdf-lib\/fontkit [\d.]+ \(MIT\)\n  code in assets\/index\.js\n=+\n\nThe package declares the MIT licence[^]*Copyright \(c\) Andrew Dillon/);
    expect(text).toMatch(
      /fakefont 1\.0\.0 \(OFL-1\.1\)\n  fonts\/font\.ttf \(from fakefont\/font\.ttf\)\n  fonts\/odd\.ttf \(from fakefont\/odd\.ttf\)\n  Changed here: fonts\/font\.ttf: the font tables GSUB, GPOS are left out\n  Changed here: fonts\/odd\.ttf: the font tables GSUB are left out; its glyphs are padded to even lengths\n=+\n\nits code licence\n\nthe fake font licence\n/,
    );
    // Nanum is copied whole: its licence keeps its name for unchanged copies.
    expect(text).toMatch(/fonts-nanum \S+ \(Debian package\)\n  fonts\/NanumGothicCoding\.ttf \(from \S+\)\n=+/);
    expect(text).toContain('Reserved Font Name');
    expect(text).not.toContain('favicon');
    expect(text).not.toContain('ui/main.tsx');
  });

  it('give the licences of the libraries compiled into the OCR engine beside its own', () => {
    const text = noticesFor([join(modules, 'tesseract.js-core/index.js')], []);
    expect(text).toMatch(/tesseract\.js-core [\d.]+ \(Apache-2\.0\)\n/);
    expect(text).toContain('Apache License');
    for (const library of ['Copyright (C) 2001 Leptonica', 'the work of the Independent JPEG Group', 'libpng', 'Jean-loup Gailly', 'Sam Leffler', 'Google Inc.'])
      expect(text).toContain(library);
  });

  it('stop the build for a bundled package whose licence cannot be found', () => {
    const quiet = fakePackage('quiet', { license: 'SEE LICENSE' }, {});
    expect(() => noticesFor([join(quiet, 'index.js')], [])).toThrow('the package quiet has no licence file');
  });
});
