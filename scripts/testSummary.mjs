// The test command's closing summary: every failing test by suite, file and
// name, the counts of each suite, and a last line "N passed, N failed, N skipped".
// Reads the results folder the test command filled:
//   host.xml        CTest's JUnit file
//   interface.json  Vitest's JSON report
//   e2e.jsonl       scripts/e2eResults.mjs's lines
//   checks.jsonl    one { file, name, status } line per check
//   exits           "suite exit-code" lines: a suite that failed with no failing
//                   test named (it crashed, or ran out of time) still counts
// Exits non-zero when anything failed or no test ran.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';

const repoRoot = resolve(new URL('..', import.meta.url).pathname);
const folder = process.argv[2];
const read = (name) => (existsSync(join(folder, name)) ? readFileSync(join(folder, name), 'utf8') : null);
const jsonLines = (text) => (text ?? '').split('\n').filter(Boolean).map((line) => JSON.parse(line));

const unescapeXml = (text) =>
  text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&apos;/g, "'").replace(/&amp;/g, '&');

// The source file of a GoogleTest test: "Prefix/Suite.Name/Param" is declared as (Suite, Name).
let hostSources;
function hostFileOf(name) {
  const match = name.match(/^(?:[^/.]+\/)?([A-Za-z0-9_]+)\.([A-Za-z0-9_]+)/);
  if (!match) return 'tests/host';
  hostSources ??= readdirSync(join(repoRoot, 'tests/host'))
    .filter((file) => file.endsWith('.cpp'))
    .map((file) => [`tests/host/${file}`, readFileSync(join(repoRoot, 'tests/host', file), 'utf8')]);
  const declared = new RegExp(`TEST(?:_F|_P)?\\(\\s*${match[1]}\\s*,\\s*${match[2]}\\s*\\)`);
  return hostSources.find(([, text]) => declared.test(text))?.[0] ?? 'tests/host';
}

function hostResults(xml) {
  return [...xml.matchAll(/<testcase name="([^"]*)"[^>]*status="([^"]*)"[^>]*>([\s\S]*?)<\/testcase>/g)].map(([, rawName, status, body]) => {
    const name = unescapeXml(rawName);
    const skipped = status !== 'fail' && /<skipped\b/.test(body) && !/Unable to find/.test(body);
    return {
      file: name.startsWith('fuzz_') ? 'tests/fuzz' : hostFileOf(name),
      name,
      status: status === 'run' ? 'passed' : skipped || status === 'disabled' ? 'skipped' : 'failed',
    };
  });
}

function interfaceResults(report) {
  return report.testResults.flatMap((file) => {
    const path = relative(repoRoot, file.name);
    const tests = file.assertionResults.map((test) => ({
      file: path,
      name: [...test.ancestorTitles, test.title].join(' > '),
      status: test.status === 'passed' ? 'passed' : test.status === 'failed' ? 'failed' : 'skipped',
    }));
    // A file that fails to load or run has no test to name.
    if (file.status === 'failed' && !tests.some((t) => t.status === 'failed'))
      tests.push({ file: path, name: '(the file itself)', status: 'failed', error: file.message?.split('\n')[0] });
    return tests;
  });
}

function e2eResults(lines) {
  const suitesFailed = lines.filter((l) => l.type === 'suite' && l.status === 'failed' && !/^\d+ subtests? failed$/.test(l.error ?? ''));
  const tests = lines
    .filter((line) => line.type === 'test')
    .map((test) => {
      // A test cancelled by its suite's failing hook is shown with the hook's error.
      const cause = /cancelled/.test(test.error ?? '') && suitesFailed.find((s) => s.file === test.file && test.name.startsWith(`${s.name} > `));
      return cause ? { ...test, error: `${test.error}; the suite: ${cause.error}` } : test;
    });
  // A suite or file that failed with no failing test inside it (a hook that
  // threw, a file that ran out of time or died) is named itself.
  for (const line of lines.filter((l) => l.type !== 'test' && l.status === 'failed')) {
    const inside = (t) => t.file === line.file && (line.type === 'file' || t.name.startsWith(`${line.name} > `));
    if (!tests.some((t) => inside(t) && t.status === 'failed'))
      tests.push({ ...line, name: line.name || '(the file itself)' });
  }
  return tests;
}

const suites = [];
const host = read('host.xml');
suites.push(['host', host ? hostResults(host) : []]);
suites.push(['checks', jsonLines(read('checks.jsonl'))]);
const ui = read('interface.json');
suites.push(['interface', ui ? interfaceResults(JSON.parse(ui)) : []]);
suites.push(['end-to-end', e2eResults(jsonLines(read('e2e.jsonl')))]);

for (const line of (read('exits') ?? '').split('\n').filter(Boolean)) {
  const [suite, code] = line.split(' ');
  const tests = suites.find(([name]) => name === suite)?.[1];
  if (tests && Number(code) !== 0 && !tests.some((t) => t.status === 'failed'))
    tests.push({ file: '', name: `(the suite's run itself: exit code ${code})`, status: 'failed' });
}

const count = (tests, status) => tests.filter((t) => t.status === status).length;
const all = suites.flatMap(([suite, tests]) => tests.map((t) => ({ suite, ...t })));
const failed = all.filter((t) => t.status === 'failed');
console.log('\n== summary');
if (failed.length) {
  console.log('Failed tests (suite, file, name):');
  for (const t of failed) console.log(`  ${t.suite}  ${t.file || '-'}  ${t.name}${t.error ? `  [${t.error.replace(/\s+/g, ' ')}]` : ''}`);
}
for (const [suite, tests] of suites)
  console.log(`${suite}: ${count(tests, 'passed')} passed, ${count(tests, 'failed')} failed, ${count(tests, 'skipped')} skipped`);
const passed = count(all, 'passed');
if (passed + failed.length === 0) console.log('No test ran.');
console.log(`${passed} passed, ${failed.length} failed, ${count(all, 'skipped')} skipped`);
process.exit(failed.length || passed === 0 ? 1 : 0);
