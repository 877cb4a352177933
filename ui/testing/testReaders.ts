// For tests: what independent readers (qpdf, poppler) say about a file we wrote.
import { spawnSync } from 'node:child_process';

function run(command: string, args: string[]): string {
  const result = spawnSync(command, args, { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${result.stderr}${result.stdout}`);
  return result.stdout;
}

/** Throws unless qpdf finds the file sound. */
export const qpdfCheck = (path: string) => run('qpdf', ['--check', path]);

/** pdfinfo's fields, by name. */
export function pdfInfo(path: string): Record<string, string> {
  const fields: Record<string, string> = {};
  for (const line of run('pdfinfo', [path]).split('\n')) {
    const at = line.indexOf(':');
    if (at > 0) fields[line.slice(0, at)] = line.slice(at + 1).trim();
  }
  return fields;
}

/** Each page's text, as pdftotext reads it. */
export function pageTexts(path: string, userPassword?: string): string[] {
  const password = userPassword === undefined ? [] : ['-upw', userPassword];
  return run('pdftotext', ['-layout', ...password, path, '-'])
    .split('\f')
    .slice(0, -1)
    .map((text) => text.trim());
}

/** Each page's size in points ("595.28 x 841.89") and its rotation, as pdfinfo gives them. */
export function pageGeometry(path: string): Array<{ size: string; rotation: number }> {
  const pages: Array<{ size: string; rotation: number }> = [];
  const out = run('pdfinfo', ['-f', '1', '-l', '100000', path]);
  for (const match of out.matchAll(/^Page\s+(\d+) size:\s+([\d.]+ x [\d.]+) pts.*\nPage\s+\d+ rot:\s+(-?\d+)/gm)) {
    pages[Number(match[1]) - 1] = { size: match[2], rotation: Number(match[3]) };
  }
  return pages;
}

/** How many objects of the file, reachable or not, qpdf finds with the given /Type ("Font", "Page", ...). */
export function objectsOfType(path: string, type: string): number {
  const json = JSON.parse(run('qpdf', ['--json=2', '--json-key=qpdf', path])) as {
    qpdf: [unknown, Record<string, { value?: Record<string, unknown>; stream?: { dict: Record<string, unknown> } }>];
  };
  const dictOf = (object: (typeof json.qpdf)[1][string]) => object.value ?? object.stream?.dict;
  return Object.values(json.qpdf[1]).filter((object) => dictOf(object)?.['/Type'] === `/${type}`).length;
}

/** The pages in the page tree and the page objects in the file: hidden copies of pages show as the difference. */
export const pageObjects = (path: string) => ({
  inTree: Number(run('qpdf', ['--show-npages', path]).trim()),
  inFile: objectsOfType(path, 'Page'),
});

/** How many objects the file holds, reachable or not, beside how many qpdf keeps when it writes the file again. */
export function objectsHeldAndReached(path: string): { held: number; reached: number } {
  const count = (file: string) => {
    const json = JSON.parse(run('qpdf', ['--json=2', '--json-key=qpdf', file])) as {
      qpdf: [unknown, Record<string, { value?: Record<string, unknown>; stream?: { dict: Record<string, unknown> } }>];
    };
    // The streams that hold other objects or the cross-reference table are the file's frame, not its content.
    return Object.entries(json.qpdf[1]).filter(
      ([key, object]) => key.startsWith('obj:') && !['/ObjStm', '/XRef'].includes(String((object.value ?? object.stream?.dict)?.['/Type'])),
    ).length;
  };
  const rewritten = `${path}.qpdf.pdf`;
  run('qpdf', ['--object-streams=disable', path, rewritten]);
  return { held: count(path), reached: count(rewritten) };
}
