// Taking a record out of the queue; a document with edits is only removed on yes.
import type { DocumentRecord } from '../../platform/host';
import { hasUnsavedEdits } from '../../editor';
import type { Setter } from '../../shared/workspaceInputs';

export const unsavedQuestion = (name: string) => `The file "${name}" has unsaved edits. Are you sure you want to remove it?`;

// The host's yes/no box stands in for confirm and answers asynchronously.
const askHost = (question: string) => Promise.resolve(window.confirm(question) as boolean | Promise<boolean>);

/**
 * Removes `record` itself (not whatever now stands at its old place) once the
 * question, if any, is answered yes. The file and its edits stay as they are.
 */
export async function removeFromQueue(
  record: DocumentRecord,
  setMergeQueue: Setter<DocumentRecord[]>,
  ask: (question: string) => Promise<boolean> = askHost,
): Promise<void> {
  if (hasUnsavedEdits(record.full_path)) {
    let yes = false;
    try {
      yes = await ask(unsavedQuestion(record.name));
    } catch (error) {
      console.error('Failed to ask before removing', error);
    }
    if (!yes) return;
  }
  setMergeQueue((queue) => {
    const at = queue.indexOf(record);
    return at < 0 ? queue : [...queue.slice(0, at), ...queue.slice(at + 1)];
  });
}
