// Pieces every benchmark uses: the median, running a reference tool, real
// manuals' pages as a scanner gives them, processor time, and loading the
// interface's TypeScript modules in Node through Vite.
import { execFileSync, spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { createServer } from 'vite';

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Runs a command and returns its standard output; throws on a non-zero exit. */
export function runTool(command, args) {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${result.stderr}`);
  return result.stdout;
}

/**
 * Pages `first`..`last` of the PDF `manual` as a scanner gives them: drawn at
 * `dpi` in grey by pdftoppm, with grain and a slight turn; the picture files
 * (PNG, carrying their resolution) in page order.
 */
export function scannedPages(folder, manual, first, last, dpi) {
  const prefix = join(folder, `scan-${first}-${last}-${dpi}`);
  runTool('pdftoppm', ['-f', String(first), '-l', String(last), '-r', String(dpi), '-gray', '-png', manual, prefix]);
  const pictures = readdirSync(folder).filter((name) => name.startsWith(`${prefix.split('/').pop()}-`) && name.endsWith('.png')).sort().map((name) => join(folder, name));
  for (const picture of pictures)
    runTool('convert', [picture, '-attenuate', '0.3', '+noise', 'Gaussian', '-rotate', '1.2', '-background', 'white', '-flatten', '-colorspace', 'Gray', '-depth', '8', '-density', String(dpi), '-units', 'PixelsPerInch', picture]);
  return pictures;
}

const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
const cpuOf = (stat, first) => {
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return ((Number(fields[first]) + Number(fields[first + 1])) / TICKS) * 1000;
};

/** The processes whose environment holds `variable` and, when given, whose command name starts with `command`. */
function processesWith(variable, command = '') {
  return readdirSync('/proc').filter((pid) => {
    try {
      return /^\d+$/.test(pid) && readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith(command) && readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(variable);
    } catch {
      return false; // gone meanwhile
    }
  });
}

/** Processor time (user and system, ms) of the processes whose environment holds `variable` (every thread of each). */
export function processorTimeOf(variable) {
  let total = 0;
  for (const pid of processesWith(variable)) {
    try {
      total += cpuOf(readFileSync(`/proc/${pid}/stat`, 'utf8'), 11);
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

/** Processor time (ms) of this process's children that have ended. */
export const childrenProcessorTime = () => cpuOf(readFileSync('/proc/self/stat', 'utf8'), 13);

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

/** Processor time (ms) the main threads of `pids` have had. */
function mainThreadTime(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      total += Number(readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8').split(' ')[0]) / 1e6;
    } catch {
      // gone meanwhile
    }
  }
  return total;
}

/**
 * Samples every `everyMs` the processor time of the pages' main threads (of
 * the web processes whose environment holds `variable`), so that a hold of a
 * page can be told apart: worked through, or waiting for a core of a loaded
 * machine. busy(from, to) is at most the time they ran in [from, to] (ms
 * since 1970), taken between the samples around it.
 */
export function mainThreadSampler(variable, everyMs = 5) {
  // WebKit's web processes, which draw the pages.
  const pids = processesWith(variable, 'WebKitWebProces');
  if (pids.length === 0) throw new Error(`no web process has ${variable}`);
  const now = () => performance.timeOrigin + performance.now();
  const samples = [[now(), mainThreadTime(pids)]];
  const timer = setInterval(() => samples.push([now(), mainThreadTime(pids)]), everyMs);
  return {
    stop: () => clearInterval(timer),
    busy(from, to) {
      const before = samples.findLast(([at]) => at <= from) ?? samples[0];
      const after = samples.find(([at]) => at >= to) ?? samples.at(-1);
      return after[1] - before[1];
    },
  };
}
