// Pieces every benchmark uses: the median, running a reference tool, and
// loading the interface's TypeScript modules in Node through Vite.
import { spawnSync } from 'node:child_process';
import { createServer } from 'vite';

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Runs a command and returns its standard output; throws on a non-zero exit. */
export function runTool(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${result.stderr}`);
  return result.stdout;
}

/** A Vite server that loads the interface's modules; close it when done. */
export function moduleLoader() {
  return createServer({
    configFile: false,
    root: process.cwd(),
    logLevel: 'error',
    appType: 'custom',
    server: { middlewareMode: true, hmr: false },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
}
