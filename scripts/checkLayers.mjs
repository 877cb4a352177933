// Checks that the interface's folders import only downward and that no modules
// or folders import each other in a circle. Run with a folder (default: ui);
// exits 1 and lists each problem when there is one.
//
//   platform <- shared <- editor, organize, security, advanced <- shell, engines <- main.tsx
//
// engines/ holds the engine worker's script, a program of its own beside
// main.tsx: the page names its address (new URL(...) from any layer), which
// imports none of its modules, and its imports are checked as any other.
// Folders of one layer may use each other as long as no circle forms, at any
// depth of folders. A folder with an index file (a tool's folder, say) is used
// from outside only through that index, or through its engine.ts, the face for
// other engines and workers, which carries no views. Helpers in testing/ are for
// tests only: no product file may import them. The program is no build step: its
// files import nothing of Node and nothing of the build (vite.config.ts and the
// plugins it loads), and vite.config.ts reaches the interface only through them.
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
  engines: 3,
  '': 4,
};

const SOURCE = /\.(ts|tsx|mts|js|mjs)$/;
const RESOLVE_ENDINGS = ['', '.ts', '.tsx', '.mts', '.js', '.mjs', '/index.ts', '/index.tsx'];
// import/export ... from '...', import '...', import('...'), new URL('...', import.meta.url)
const SPECIFIERS = /(?:\bfrom\s*|\bimport\s*\(?\s*|(new URL)\(\s*)(['"])(\.{1,2}\/[^'"]+)\2/g;
// Scripts that run as programs of their own, in a worker.
const WORKER_SCRIPTS = 'engines';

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
const isTestCode = (path, root) => isTestFile(path) || relative(root, path).split(sep)[0] === 'testing';

// Node's own modules, written as node:fs and the like.
const NODE_IMPORT = /(?:\bfrom\s*|\bimport\s*\(?\s*|\brequire\(\s*)(['"])node:[^'"]+\1/;
// The build beside the interface's folder: its configuration and its plugins.
export const BUILD_CODE = ['vite.config.ts', 'buildtools'];
const FACES = /^(index\.tsx?|engine\.ts)$/;

const indexed = new Map();
const hasIndex = (folder) => {
  if (!indexed.has(folder)) indexed.set(folder, readdirSync(folder).some((name) => name === 'index.ts' || name === 'index.tsx'));
  return indexed.get(folder);
};

/** The folder with an index that `file` reaches past in importing `target`, or null. */
function bypassedFace(root, file, target) {
  // Each folder holding `target` but not `file`, outermost first, up to the folder both share.
  let folder = dirname(target);
  const holders = [];
  while (folder !== root && !file.startsWith(folder + sep)) {
    holders.unshift(folder);
    folder = dirname(folder);
  }
  for (const holder of holders) {
    if (!hasIndex(holder)) continue;
    const isFace = dirname(target) === holder && FACES.test(target.slice(holder.length + 1));
    if (!isFace) return holder;
  }
  return null;
}

function buildCodeOf(root) {
  const beside = dirname(root);
  return BUILD_CODE.map((name) => join(beside, name));
}

const isUnder = (path, place) => path === place || path.startsWith(place + sep);

/** The problems in the tree under `root`, as lines of text; empty when it is sound. */
export function findLayerProblems(root) {
  root = resolve(root);
  const problems = [];
  const topFolder = (file) => {
    const parts = relative(root, file).split(sep);
    return parts.length > 1 ? parts[0] : '';
  };
  const build = buildCodeOf(root);
  const edges = new Map();
  const files = sourceFiles(root);
  for (const file of files) {
    const source = readFileSync(file, 'utf8');
    const from = topFolder(file);
    const testCode = isTestCode(file, root);
    if (!testCode && NODE_IMPORT.test(source)) problems.push(`Node module in the product: ${relative(root, file)}`);
    for (const match of source.matchAll(SPECIFIERS)) {
      const target = resolveImport(file, match[3]);
      if (!target) continue;
      if (match[1] && target.startsWith(root + sep) && topFolder(target) === WORKER_SCRIPTS) continue;
      if (!target.startsWith(root + sep)) {
        if (!testCode && build.some((place) => isUnder(target, place))) {
          problems.push(`build code used by the product: ${relative(root, file)} imports ${relative(dirname(root), target)}`);
        }
        continue;
      }
      const to = topFolder(target);
      const where = `${relative(root, file)} imports ${relative(root, target)}`;
      if (!edges.has(file)) edges.set(file, new Set());
      edges.get(file).add(target);
      if (to === 'testing' && from !== 'testing' && !isTestFile(file)) {
        problems.push(`test helper used by the product: ${where}`);
        continue;
      }
      if (!testCode) {
        const closed = bypassedFace(root, file, target);
        if (closed) problems.push(`import past the index of ${relative(root, closed)}/: ${where}`);
      }
      if (from === 'testing' || to === 'testing' || from === to) continue;
      if (!(from in LAYERS)) problems.push(`folder ${from}/ has no layer: ${where}`);
      else if (!(to in LAYERS)) problems.push(`folder ${to}/ has no layer: ${where}`);
      else if (LAYERS[to] > LAYERS[from]) problems.push(`upward import: ${where}`);
    }
  }
  problems.push(...findCircles(edges, root));
  problems.push(...buildConfigProblems(root, build[0]));
  return problems;
}

// The build's configuration takes the interface's build steps from the build's
// own folder, never from the interface's.
function buildConfigProblems(root, config) {
  let source;
  try {
    source = readFileSync(config, 'utf8');
  } catch {
    return [];
  }
  const problems = [];
  for (const match of source.matchAll(SPECIFIERS)) {
    const target = resolveImport(config, match[3]);
    if (target?.startsWith(root + sep)) {
      problems.push(`build configuration reaching into the interface: ${relative(dirname(root), config)} imports ${relative(dirname(root), target)}`);
    }
  }
  return problems;
}

// Circles between modules, and between folders at each depth (which would hide
// one): the files of editor/ and of editor/items/ count as two folders, as do
// editor/ and organize/.
function findCircles(edges, root) {
  const problems = [];
  for (const circle of circlesOf(edges)) {
    problems.push(`modules that import each other in a circle: ${circle.map((f) => relative(root, f)).join(', ')}`);
  }
  const folderOf = (file, depth) => {
    const parts = relative(root, dirname(file)).split(sep).filter(Boolean);
    return parts.slice(0, depth).join('/');
  };
  const deepest = Math.max(0, ...[...edges.keys()].map((file) => relative(root, file).split(sep).length - 1));
  const reported = new Set();
  for (let depth = 1; depth <= deepest; depth += 1) {
    const folderEdges = new Map();
    for (const [file, targets] of edges) {
      for (const target of targets) {
        const a = folderOf(file, depth);
        const b = folderOf(target, depth);
        if (a === b || a.split('/')[0] === 'testing' || b.split('/')[0] === 'testing') continue;
        if (!folderEdges.has(a)) folderEdges.set(a, new Set());
        folderEdges.get(a).add(b);
      }
    }
    for (const circle of circlesOf(folderEdges)) {
      const text = `folders that import each other in a circle: ${circle.map((f) => `${f}/`).join(', ')}`;
      if (!reported.has(text)) problems.push(text);
      reported.add(text);
    }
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
