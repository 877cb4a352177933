import { existsSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../../platform/host';
import { listen } from '../../shared/events';
import { useFakePage } from '../../testing/fakePage';
import { sizeText } from '../../shared/fileRecords';
import type { LogEntry } from '../../shared/logger';
import type { ToolId } from '../../shared/workspaceInputs';
import { FAILURE_TEXT, MERGE_FAILURES, mergeDocuments, RESULT_NAME, type MergeHost } from './mergeDocuments';
import { A4, LETTER, ORIGINAL_SIZES, type MergeConfig } from './mergeEngine';
import { makePdf, run, scratch, writeTemp } from '../../testing/mergeTestSupport';
import { overChannel } from '../../testing/engines';
import { mergeEngines } from './engine';

useFakePage();

// State held the way React holds it: each update applies to the result of the one before.
function held<T>(initial: T) {
  const state = { value: initial, updates: 0 };
  const set = (next: T | ((value: T) => T)) => {
    state.updates += 1;
    state.value = typeof next === 'function' ? (next as (value: T) => T)(state.value) : next;
  };
  return { state, set };
}

const record = (full_path: string): DocumentRecord => ({
  name: full_path.slice(full_path.lastIndexOf('/') + 1),
  size: '0.00 MB',
  date: '1765000000000',
  path: full_path.slice(0, full_path.lastIndexOf('/')),
  full_path,
  is_locked: false,
});

const CONFIG: MergeConfig = { addBookmarks: true, addBlankPages: false, discardOriginals: false, normalizeSize: ORIGINAL_SIZES };

let folder: string;
let temp: string;
let log: string[];
let alerts: string[];
let clock: number;
let host: MergeHost;

beforeEach(() => {
  folder = scratch();
  temp = scratch();
  log = [];
  alerts = [];
  clock = 1_765_000_000_000;
  listen('app-log', (entry: LogEntry) => log.push(`${entry.level} ${entry.message}`), 'window');
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  // The host's file service answers failures with plain texts.
  host = {
    readFile: (path) => readFile(path).then((b) => new Uint8Array(b), (e: Error) => Promise.reject(`failed to read ${path}: ${e.message}`)),
    tempFolder: async () => temp,
    joinPath: async (dir, name) => join(dir, name),
    writeFile: async (path, bytes) => writeFileSync(path, bytes),
    alert: (message) => void alerts.push(message),
    now: () => clock++,
    engine: overChannel(mergeEngines, MERGE_FAILURES),
  };
});

async function workspace(queue: DocumentRecord[], activeTool: ToolId = 'Merge') {
  const mergeQueue = held(queue);
  const activeDoc = held<DocumentRecord | null>(queue[0] ?? null);
  const tool = held<ToolId>(activeTool);
  const busy: boolean[] = [];
  const inputs = () => ({
    activeTool: tool.state.value,
    mergeQueue: mergeQueue.state.value,
    setMergeQueue: mergeQueue.set,
    setActiveDoc: activeDoc.set,
    setActiveTool: tool.set,
    setIsMerging: (value: boolean) => void busy.push(value),
  });
  return { mergeQueue, activeDoc, tool, busy, inputs };
}

async function twoFiles() {
  return [
    record(writeTemp(folder, 'a.pdf', await makePdf([A4, A4, A4]))),
    record(writeTemp(folder, 'b.pdf', await makePdf([LETTER]))),
  ];
}

describe('a merge that succeeds', () => {
  it('writes merged_<time>.pdf to the temporary folder, appends its record and opens it in "Edit PDF"', async () => {
    const sources = await twoFiles();
    const ws = await workspace(sources);
    expect(await mergeDocuments(CONFIG, ws.inputs(), host)).toBe(true);

    const written = join(temp, `merged_${1_765_000_000_000}.pdf`);
    const result = ws.mergeQueue.state.value[2];
    expect(result).toEqual({
      name: RESULT_NAME,
      size: sizeText(statSync(written).size),
      date: String(1_765_000_000_001),
      path: temp,
      full_path: written,
      is_locked: false,
    });
    expect(ws.mergeQueue.state.value.slice(0, 2)).toEqual(sources);
    expect(ws.activeDoc.state.value).toBe(result);
    expect(ws.tool.state.value).toBe('Edit PDF');
    expect(ws.busy).toEqual([true, false]);
    expect(log).toEqual([`INFO Successfully merged 2 PDFs into: ${written}`]);
    expect(run('pdfinfo', [written])).toMatch(/Pages:\s+4\n/);
    expect(alerts).toEqual([]);
  });

  it('with "Discard original files after merge" leaves the result alone in the list, and the sources on disk', async () => {
    const sources = await twoFiles();
    const ws = await workspace(sources);
    await mergeDocuments({ ...CONFIG, discardOriginals: true }, ws.inputs(), host);
    expect(ws.mergeQueue.state.value).toEqual([ws.activeDoc.state.value]);
    expect(sources.every((source) => existsSync(source.full_path))).toBe(true);
  });

  it('merges again with the earlier result in the list, under another path with the same name', async () => {
    const ws = await workspace(await twoFiles());
    await mergeDocuments(CONFIG, ws.inputs(), host);
    ws.tool.set('Merge');
    await mergeDocuments(undefined, ws.inputs(), host);
    const [first, second] = ws.mergeQueue.state.value.slice(2);
    expect([first.name, second.name]).toEqual([RESULT_NAME, RESULT_NAME]);
    expect(first.full_path).not.toBe(second.full_path);
    expect(run('pdfinfo', [second.full_path])).toMatch(/Pages:\s+8\n/);
  });
});

describe('requests that are not carried out', () => {
  it('ignores a request while another tool is active or the list is empty', async () => {
    const other = await workspace(await twoFiles(), 'Split');
    const empty = await workspace([]);
    expect(await mergeDocuments(CONFIG, other.inputs(), host)).toBe(false);
    expect(await mergeDocuments(CONFIG, empty.inputs(), host)).toBe(false);
    expect([other.mergeQueue.state.updates, other.busy, empty.busy, readdirSync(temp)]).toEqual([0, [], [], []]);
  });

  it('drops a second request while a merge runs, and takes the next one after it has ended', async () => {
    const ws = await workspace(await twoFiles());
    const first = mergeDocuments(CONFIG, ws.inputs(), host);
    expect(await mergeDocuments(CONFIG, ws.inputs(), host)).toBe(false);
    await first;
    expect(readdirSync(temp)).toHaveLength(1);
    ws.tool.set('Merge');
    expect(await mergeDocuments(CONFIG, ws.inputs(), host)).toBe(true);
    expect(readdirSync(temp)).toHaveLength(2);
  });
});

describe('a merge that fails', () => {
  const encrypted = async () => {
    const plain = writeTemp(folder, 'plain.pdf', await makePdf([A4]));
    const locked = join(folder, 'locked.pdf');
    run('qpdf', ['--encrypt', 'user', 'owner', '256', '--', plain, locked]);
    return locked;
  };
  it.each<[string, () => Promise<string>, (path: string) => string]>([
    ['a file gone from the disk', async () => join(folder, 'gone.pdf'), (path) => `"gone.pdf" could not be read: failed to read ${path}: ENOENT: no such file or directory, open '${path}'.`],
    ['an encrypted file', encrypted, () => '"locked.pdf" is password-protected (encrypted).'],
    ['a file that is not a PDF', async () => writeTemp(folder, 'notes.pdf', new TextEncoder().encode('just text')), () => '"notes.pdf" is damaged or is not a PDF file.'],
  ])('%s fails the whole merge, named with the reason: nothing written or added', async (_label, makePath, reason) => {
    const path = await makePath();
    const queue = [...(await twoFiles()), record(path)];
    const ws = await workspace(queue);
    await mergeDocuments(CONFIG, ws.inputs(), host);
    expect([ws.mergeQueue.state.updates, ws.activeDoc.state.updates, ws.tool.state.value]).toEqual([0, 0, 'Merge']);
    expect(readdirSync(temp)).toEqual([]);
    expect(ws.busy).toEqual([true, false]);
    // The file and the reason, not the library's hint to its developers.
    expect(alerts).toEqual([`Failed to merge PDFs: ${reason(path)}`]);
    expect(log).toEqual([`ERROR Failed to merge PDFs: ${reason(path)}`]);
    expect(console.error).toHaveBeenCalledWith('Error merging PDFs:', expect.anything());
  });

  it('reports a write the host refuses with the host\'s own text', async () => {
    const ws = await workspace(await twoFiles());
    host.writeFile = () => Promise.reject('Permission denied (os error 13)');
    await mergeDocuments(CONFIG, ws.inputs(), host);
    expect(log).toEqual(['ERROR Failed to merge PDFs: Permission denied (os error 13)']);
    expect([ws.mergeQueue.state.updates, alerts]).toEqual([0, [FAILURE_TEXT]]);
  });
});
