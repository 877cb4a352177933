// Checks that the interface's folders import only downward and that no modules
// import each other in a circle. Run with a folder (default: ui); exits 1 and
// lists each problem when there is one.
//
//   platform <- shared <- editor, organize, security, advanced <- shell <- main.tsx
//
// Folders of one layer may use each other as long as no circle forms. Helpers
// in testing/ are for tests only: no product file may import them.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

export const LAYERS = {
  platform: 0,
  shared: 1,
  editor: 2,
  organize: 2,
  security: 2,
  advanced: 2,
  shell: 3,
  '': 4,
};

const SOURCE = /\.(ts|tsx|mts|js|mjs)$/;
const RESOLVE_ENDINGS = ['', '.ts', '.tsx', '.mts', '.js', '.mjs', '/index.ts', '/index.tsx'];
// import/export ... from '...', import '...', import('...'), new URL('...', import.meta.url)
const SPECIFIERS = /(?:\bfrom\s*|\bimport\s*\(?\s*|new URL\(\s*)(['"])(\.{1,2}\/[^'"]+)\1/g;

function sourceFiles(folder) {
  const found = [];
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) {
      if (name !== 'node_modules' && name !== 'public') found.push(...sourceFiles(path));
    } else if (SOURCE.test(name)) {
      found.push(path);
    }
  }
  return found;
}

function resolveImport(fromFile, specifier) {
  const base = resolve(dirname(fromFile), specifier);
  for (const ending of RESOLVE_ENDINGS) {
    const candidate = base + ending;
    try {
      if (statSync(candidate).isFile()) return candidate;
    } catch {
      // try the next ending
    }
  }
  return null;
}

const isTestFile = (path) => /\.test\.(ts|tsx|mjs)$/.test(path);

/** The problems in the tree under `root`, as lines of text; empty when it is sound. */
export function findLayerProblems(root) {
  root = resolve(root);
  const problems = [];
  const topFolder = (file) => {
    const parts = relative(root, file).split(sep);
    return parts.length > 1 ? parts[0] : '';
  };
  const edges = new Map();
  const files = sourceFiles(root);
  for (const file of files) {
    const source = readFileSync(file, 'utf8');
    const from = topFolder(file);
    for (const match of source.matchAll(SPECIFIERS)) {
      const target = resolveImport(file, match[2]);
      if (!target || !target.startsWith(root + sep)) continue;
      const to = topFolder(target);
      const where = `${relative(root, file)} imports ${relative(root, target)}`;
      if (!edges.has(file)) edges.set(file, new Set());
      edges.get(file).add(target);
      if (to === 'testing' && from !== 'testing' && !isTestFile(file)) {
        problems.push(`test helper used by the product: ${where}`);
        continue;
      }
      if (from === 'testing' || to === 'testing' || from === to) continue;
      if (!(from in LAYERS)) problems.push(`folder ${from}/ has no layer: ${where}`);
      else if (!(to in LAYERS)) problems.push(`folder ${to}/ has no layer: ${where}`);
      else if (LAYERS[to] > LAYERS[from]) problems.push(`upward import: ${where}`);
    }
  }
  problems.push(...findCircles(edges, root, topFolder));
  return problems;
}

// Circles between modules, and between top folders (which would hide one).
function findCircles(edges, root, topFolder) {
  const problems = [];
  const folderEdges = new Map();
  for (const [file, targets] of edges) {
    for (const target of targets) {
      const a = topFolder(file);
      const b = topFolder(target);
      if (a === b || a === 'testing' || b === 'testing') continue;
      if (!folderEdges.has(a)) folderEdges.set(a, new Set());
      folderEdges.get(a).add(b);
    }
  }
  for (const circle of circlesOf(edges)) {
    problems.push(`modules that import each other in a circle: ${circle.map((f) => relative(root, f)).join(', ')}`);
  }
  for (const circle of circlesOf(folderEdges)) {
    problems.push(`folders that import each other in a circle: ${circle.map((f) => `${f}/`).join(', ')}`);
  }
  return problems;
}

// One circle for each strongly connected group of more than one node (Tarjan).
function circlesOf(graph) {
  let index = 0;
  const order = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const groups = [];
  const visit = (node) => {
    order.set(node, index);
    low.set(node, index);
    index += 1;
    stack.push(node);
    onStack.add(node);
    for (const next of graph.get(node) ?? []) {
      if (!order.has(next)) {
        visit(next);
        low.set(node, Math.min(low.get(node), low.get(next)));
      } else if (onStack.has(next)) {
        low.set(node, Math.min(low.get(node), order.get(next)));
      }
    }
    if (low.get(node) === order.get(node)) {
      const group = [];
      let member;
      do {
        member = stack.pop();
        onStack.delete(member);
        group.push(member);
      } while (member !== node);
      if (group.length > 1) groups.push(group.reverse());
    }
  };
  for (const node of graph.keys()) if (!order.has(node)) visit(node);
  return groups;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '..', 'ui');
  const problems = findLayerProblems(root);
  for (const problem of problems) console.error(problem);
  if (problems.length > 0) {
    console.error(`${problems.length} layer problem(s) in ${root}`);
    process.exit(1);
  }
  console.log(`layers: ${root} imports only downward, with no circles`);
}
