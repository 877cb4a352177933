// The interface's event bus: named events on two targets, the document (every
// tool's settings, start requests and progress) and the window (the log alone).
// Delivery is the platform's own: synchronous, in registration order, with the
// same detail object handed to every listener.

/**
 * Details of the document events, by name. A tool declares its own events by
 * merging into this interface from its module:
 *   declare module '../shared/events' { interface BusEvents { 'start-split': SplitConfig } }
 * Names not declared here still work; their detail is `unknown`.
 */
export interface BusEvents {
  'open-global-search': undefined;
  'app-notification': AppNotification;
}

export interface AppNotification {
  type: 'success' | 'error';
  message: string;
}

export type BusTarget = 'document' | 'window';

export type DetailOf<K extends string> = K extends keyof BusEvents ? BusEvents[K] : unknown;

function resolveTarget(target: BusTarget): EventTarget {
  // Looked up on each call, not at import: tests in Node install their own targets.
  const found = target === 'window' ? globalThis.window : globalThis.document;
  if (!found) throw new Error(`No ${target} to carry events`);
  return found;
}

/** Sends `name` to the target; returns after every listener has run. */
export function sendEvent<K extends string>(name: K, detail?: DetailOf<K>, target: BusTarget = 'document'): void {
  resolveTarget(target).dispatchEvent(new CustomEvent(name, { detail }));
}

/** Registers a listener for `name` on the target; the returned function removes it. */
export function listen<K extends string>(
  name: K,
  handler: (detail: DetailOf<K>) => void,
  target: BusTarget = 'document',
): () => void {
  const eventTarget = resolveTarget(target);
  const listener = (event: Event) => handler((event as CustomEvent).detail);
  eventTarget.addEventListener(name, listener);
  return () => eventTarget.removeEventListener(name, listener);
}

/** Reports a tool's outcome; the root view shows it as a notice. */
export const notify = (type: AppNotification['type'], message: string) =>
  sendEvent('app-notification', { type, message });
