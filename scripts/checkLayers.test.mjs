import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';
import { findLayerProblems } from './checkLayers.mjs';

const made = [];
afterEach(() => made.splice(0).forEach((folder) => rmSync(folder, { recursive: true, force: true })));

/** A small interface tree: file path -> source text; paths starting with ../ lie beside it. */
function tree(files) {
  const base = mkdtempSync(join(tmpdir(), 'layers-'));
  made.push(base);
  const root = join(base, 'ui');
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
  'organize/merge/index.ts': "import { V } from '../../editor/View';\nimport { move } from './reorder';\nexport { V, move };\n",
  'organize/merge/reorder.ts': 'export const move = 1;\n',
  'organize/merge/engine.ts': "export { move } from './reorder';\n",
  'organize/merge/reorder.test.ts': "import { move } from './reorder';\nimport { fake } from '../../testing/fakePage';\nvoid move, fake;\n",
  'organize/split/index.ts': "import { V, move } from '../merge';\nexport const S = V + move;\n",
  'advanced/batch/worker.ts': "import { move } from '../../organize/merge/engine';\nexport const W = move;\n",
  'advanced/batch/worker.test.ts': "import { move } from '../../organize/merge/reorder';\nimport { readFileSync } from 'node:fs';\nvoid move, readFileSync;\n",
  'editor/items/rules.ts': "import { T } from '../../shared/tokens';\nexport const rules = T;\n",
  'testing/merge.ts': "import { move } from '../organize/merge/reorder';\nimport { readFileSync } from 'node:fs';\nexport const m = [move, readFileSync];\n",
  '../buildtools/copyFiles.ts': "import { readFileSync } from 'node:fs';\nimport { T } from '../ui/shared/tokens';\nexport const copy = [readFileSync, T];\n",
  '../vite.config.ts': "import { copy } from './buildtools/copyFiles';\nexport default copy;\n",
  'shell/routes.tsx': "import { V } from '../organize/merge';\nimport type { T } from '../shared/tokens';\nexport const R = V;\n",
  'testing/fakePage.ts': "import { T } from '../shared/tokens';\nexport const fake = T;\n",
  'shared/tokens.test.ts': "import { fake } from '../testing/fakePage';\nvoid fake;\n",
  'main.tsx': "import { R } from './shell/routes';\nvoid R;\n",
  'engines/worker.ts': "export const tables = { merge: () => import('../organize/merge/engine') };\n",
  'shared/engineWorker.ts': "export const start = () => new Worker(new URL('../engines/worker.ts', import.meta.url));\n",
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
    [
      'a circle between a folder and its subfolder',
      {
        'editor/store.ts': 'export const store = 1;\n',
        'editor/items/rules.ts': "import { store } from '../store';\nexport const rules = store;\n",
        'editor/View.tsx': "import { rules } from './items/rules';\nexport const V = rules;\n",
      },
      /folders that import each other in a circle: editor\/, editor\/items\//,
    ],
    ['an import past a tool\'s index', { 'organize/split/index.ts': "import { move } from '../merge/reorder';\nexport const S = move;\n" }, /import past the index of organize\/merge\/: organize\/split\/index\.ts imports organize\/merge\/reorder\.ts/],
    ['a type import past a tool\'s index', { 'shell/routes.tsx': "import type { move } from '../organize/merge/reorder';\nexport const R = 1;\n" }, /import past the index of organize\/merge\/: shell\/routes\.tsx/],
    [
      'an import past an outer index to an inner one',
      { 'organize/merge/parts/index.ts': 'export const p = 1;\n', 'organize/split/index.ts': "import { p } from '../merge/parts';\nexport const S = p;\n" },
      /import past the index of organize\/merge\/: organize\/split\/index\.ts imports organize\/merge\/parts\/index\.ts/,
    ],
    ['a Node module in the product', { 'shared/tokens.ts': "import { readFileSync } from 'node:fs';\nexport const T = readFileSync;\n" }, /Node module in the product: shared\/tokens\.ts/],
    ['a Node module loaded later', { 'shared/tokens.ts': "export const T = () => import('node:path');\n" }, /Node module in the product: shared\/tokens\.ts/],
    ['build code in the product', { 'shared/tokens.ts': "import { copy } from '../../buildtools/copyFiles';\nexport const T = copy;\n" }, /build code used by the product: shared\/tokens\.ts imports buildtools\/copyFiles\.ts/],
    ['the build configuration in the product', { 'main.tsx': "import config from '../vite.config';\nvoid config;\n" }, /build code used by the product: main\.tsx imports vite\.config\.ts/],
    ['the build configuration reaching into the interface', { '../vite.config.ts': "import { T } from './ui/shared/tokens';\nexport default T;\n" }, /build configuration reaching into the interface: vite\.config\.ts imports ui\/shared\/tokens\.ts/],
    ['the worker script imported, not named', { 'shared/tokens.ts': "import { tables } from '../engines/worker';\nexport const T = tables;\n" }, /upward import: shared\/tokens\.ts imports engines\/worker\.ts/],
    ['an address above its layer, outside the worker scripts', { 'shared/tokens.ts': "export const T = new URL('../shell/routes.tsx', import.meta.url);\n" }, /upward import: shared\/tokens\.ts imports shell\/routes\.tsx/],
    ['the worker script loading past a tool\'s index', { 'engines/worker.ts': "export const tables = { merge: () => import('../organize/merge/reorder') };\n" }, /import past the index of organize\/merge\/: engines\/worker\.ts/],
  ])('reports %s', (_name, change, expected) => {
    const problems = findLayerProblems(tree({ ...SOUND, ...change }));
    expect(problems.join('\n')).toMatch(expected);
  });

  it('passes the interface itself', () => {
    const ui = join(dirname(fileURLToPath(import.meta.url)), '..', 'ui');
    expect(findLayerProblems(ui)).toEqual([]);
  });
});
