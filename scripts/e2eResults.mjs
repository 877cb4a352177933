// A reporter for Node's test runner: one JSON line for every test that ended,
// { file, name, status, type }, for the test command's summary. `name` holds
// the names of the suites around the test too, joined by " > ".
import { relative, resolve } from 'node:path';

const repoRoot = resolve(new URL('..', import.meta.url).pathname);

export default async function* e2eResults(source) {
  // The names of the suites open in each file, by nesting level.
  const open = new Map();
  for await (const { type, data } of source) {
    if (type !== 'test:start' && type !== 'test:pass' && type !== 'test:fail') continue;
    const file = data.file ? relative(repoRoot, data.file) : '';
    const stack = open.get(file) ?? [];
    open.set(file, stack);
    stack.length = data.nesting;
    if (type === 'test:start') {
      stack.push(data.name);
      continue;
    }
    // The runner's own entry for a whole file carries the file's path as its name.
    const whole = data.nesting === 0 && data.file && resolve(data.name) === resolve(data.file);
    const status = type === 'test:fail' ? 'failed' : data.skip !== undefined || data.todo !== undefined ? 'skipped' : 'passed';
    const error = data.details?.error;
    yield `${JSON.stringify({
      file,
      name: whole ? '' : [...stack, data.name].join(' > '),
      status,
      type: whole ? 'file' : data.details?.type === 'suite' ? 'suite' : 'test',
      error: error ? String(error.cause?.message ?? error.message ?? error).slice(0, 300) : undefined,
    })}\n`;
  }
}
