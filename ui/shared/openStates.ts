// The documents (by whole path) that did not open with the rendering library
// when they were imported. Every tool knows: none offers to start on them.
import { useSyncExternalStore } from 'react';
import type { DocumentRecord } from '../platform/host';
import { appLogger } from './logger';

const failed = new Map<string, string>();
const listeners = new Set<() => void>();
const changed = () => listeners.forEach((listener) => listener());

const reasonOf = (error: unknown) =>
  error instanceof Error || (typeof error === 'object' && error !== null && 'message' in error)
    ? String((error as { message: unknown }).message)
    : String(error);

/** Records that the document did not open; logs it the first time. */
export function markFailed(doc: DocumentRecord, error: unknown): void {
  if (failed.has(doc.full_path)) return;
  const reason = reasonOf(error);
  failed.set(doc.full_path, reason);
  appLogger.error(`Failed to open file: ${doc.name} (${reason})`);
  changed();
}

/** A new import of the file is judged afresh. */
export function forgetOpenState(fullPath: string): void {
  if (failed.delete(fullPath)) changed();
}

export const openFailed = (doc: DocumentRecord | null | undefined) => !!doc && failed.has(doc.full_path);

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => void listeners.delete(listener);
}

/** True while the document is known not to open. */
export function useOpenFailed(doc: DocumentRecord | null | undefined): boolean {
  return useSyncExternalStore(subscribe, () => openFailed(doc));
}
