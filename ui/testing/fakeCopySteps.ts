// For tests in Node: host steps of a saved-copy run that record what the run did.
import type { SaveCopySteps } from '../shared/savedCopy';

/** Host steps that record what the run did, in order. */
export function fakeCopySteps(overrides: Partial<SaveCopySteps> = {}, source: Uint8Array = new Uint8Array([1])) {
  const seen: string[] = [];
  const written: Uint8Array[] = [];
  const steps: SaveCopySteps = {
    askPath: async (name) => (seen.push(`ask ${name}`), '/out/chosen.pdf'),
    read: async (record) => (seen.push(`read ${record.full_path}`), source.slice()),
    write: async (path, bytes) => void (seen.push(`write ${path}`), written.push(bytes)),
    notify: (type, message) => void seen.push(`${type} ${message}`),
    setBusy: (busy) => void seen.push(busy ? 'busy' : 'idle'),
    ...overrides,
  };
  return { steps, seen, written };
}
