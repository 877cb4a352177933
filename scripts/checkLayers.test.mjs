import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import { findLayerProblems } from './checkLayers.mjs';

const made = [];
afterEach(() => made.splice(0).forEach((folder) => rmSync(folder, { recursive: true, force: true })));

/** A small interface tree: file path -> source text. */
function tree(files) {
  const root = mkdtempSync(join(tmpdir(), 'layers-'));
  made.push(root);
  for (const [path, text] of Object.entries(files)) {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    writeFileSync(join(root, path), text);
  }
  return root;
}

const SOUND = {
  'platform/host.ts': 'export const readFile = 1;\n',
  'shared/tokens.ts': "import { readFile } from '../platform/host';\nexport const T = readFile;\n",
  'editor/View.tsx': "import { T } from '../shared/tokens';\nexport const V = T;\n",
  'organize/merge/index.ts': "import { V } from '../../editor/View';\nexport { V };\n",
  'shell/routes.tsx': "import { V } from '../organize/merge';\nimport type { T } from '../shared/tokens';\nexport const R = V;\n",
  'testing/fakePage.ts': "import { T } from '../shared/tokens';\nexport const fake = T;\n",
  'shared/tokens.test.ts': "import { fake } from '../testing/fakePage';\nvoid fake;\n",
  'main.tsx': "import { R } from './shell/routes';\nvoid R;\n",
};

describe('layer check', () => {
  it('passes a tree that imports only downward, tests using test helpers', () => {
    expect(findLayerProblems(tree(SOUND))).toEqual([]);
  });

  it.each([
    ['an upward import', { 'shared/tokens.ts': "import { R } from '../shell/routes';\nexport const T = R;\n" }, /upward import: shared\/tokens\.ts imports shell\/routes\.tsx/],
    ['an upward type import', { 'editor/View.tsx': "import type { R } from '../shell/routes';\nexport const V = 1;\n" }, /upward import: editor\/View\.tsx imports shell\/routes\.tsx/],
    ['a test helper in the product', { 'editor/View.tsx': "import { fake } from '../testing/fakePage';\nexport const V = fake;\n" }, /test helper used by the product: editor\/View\.tsx/],
    ['a circle inside a folder', { 'editor/a.ts': "import { b } from './b';\nexport const a = b;\n", 'editor/b.ts': "import { a } from './a';\nexport const b = a;\n" }, /modules that import each other in a circle: editor\/a\.ts, editor\/b\.ts/],
    ['a circle between sibling folders', { 'editor/View.tsx': "import { V } from '../organize/merge';\nexport const W = V;\n" }, /folders that import each other in a circle/],
  ])('reports %s', (_name, change, expected) => {
    const problems = findLayerProblems(tree({ ...SOUND, ...change }));
    expect(problems.join('\n')).toMatch(expected);
  });

  it('passes the interface itself', () => {
    const ui = join(dirname(fileURLToPath(import.meta.url)), '..', 'ui');
    expect(findLayerProblems(ui)).toEqual([]);
  });
});
