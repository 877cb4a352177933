// Exits 0 when the Node.js running this script satisfies the "engines" range
// of every package in package-lock.json; else names the packages it does not
// satisfy and exits 1. Plain enough to run on an old Node (Debian 12 has 18).
import { readFileSync } from 'node:fs';

const lock = JSON.parse(readFileSync(new URL('../package-lock.json', import.meta.url), 'utf8'));
const ours = process.versions.node.split('.').map(Number);

const compare = (a, b) => a[0] - b[0] || a[1] - b[1] || a[2] - b[2];
/** "22.13" -> [[22, 13, 0], digits given]; "x" and "*" parts count as not given. */
function parse(text) {
  const parts = text.replace(/^v/, '').split('.').filter((p) => /^\d+$/.test(p)).map(Number);
  return [[parts[0] ?? 0, parts[1] ?? 0, parts[2] ?? 0], parts.length];
}
/** The version just past what a partial version names: "20" -> 21.0.0, "20.1" -> 20.2.0. */
const pastPartial = ([v, given]) => (given <= 1 ? [v[0] + 1, 0, 0] : given === 2 ? [v[0], v[1] + 1, 0] : null);

function satisfies(comparator) {
  const match = comparator.match(/^(>=|<=|>|<|\^|~|=)?\s*(.*)$/);
  const [op, text] = [match[1] ?? '', match[2]];
  if (text === '' || text === '*' || text === 'x') return true;
  const [v, given] = parse(text);
  const c = compare(ours, v);
  switch (op) {
    case '>=': return c >= 0;
    case '>': return c > 0;
    case '<=': return c <= 0;
    case '<': return c < 0;
    case '^': return c >= 0 && compare(ours, v[0] > 0 ? [v[0] + 1, 0, 0] : [0, v[1] + 1, 0]) < 0;
    case '~': return c >= 0 && compare(ours, given <= 1 ? [v[0] + 1, 0, 0] : [v[0], v[1] + 1, 0]) < 0;
    default: {
      const past = pastPartial([v, given]);
      return past ? c >= 0 && compare(ours, past) < 0 : c === 0;
    }
  }
}

const inRange = (range) =>
  range.split('||').some((set) =>
    set
      .trim()
      .replace(/(>=|<=|>|<|\^|~|=)\s+/g, '$1')
      .split(/\s+/)
      .every(satisfies),
  );

const unmet = Object.entries(lock.packages)
  .filter(([, pkg]) => pkg.engines?.node && !inRange(pkg.engines.node))
  .map(([path, pkg]) => `${path.replace(/^.*node_modules\//, '')} (${pkg.engines.node})`);
if (unmet.length) {
  console.error(`Node.js ${process.versions.node} is older than these packages need: ${unmet.join(', ')}`);
  process.exit(1);
}
