// State that a column holds for a tool so that it outlives the tool's own
// components: switching tools and back finds the values as the user left them.
import { createContext, useCallback, useContext, useState, type ReactNode, type SetStateAction } from 'react';

type Store = Record<string, unknown>;

interface HeldStateContext {
  store: Store;
  setStore: (update: (store: Store) => Store) => void;
}

const Held = createContext<HeldStateContext | null>(null);

export function HeldStateProvider({ children }: { children: ReactNode }) {
  const [store, setStore] = useState<Store>({});
  return <Held.Provider value={{ store, setStore }}>{children}</Held.Provider>;
}

/**
 * Like useState, but the value lives in the nearest column (workspace or options
 * column) under `key` for the life of the window.
 */
export function useHeldState<T>(key: string, initial: T): [T, (value: SetStateAction<T>) => void] {
  const held = useContext(Held);
  if (!held) throw new Error('useHeldState needs a HeldStateProvider');
  const { store, setStore } = held;
  const value = (key in store ? store[key] : initial) as T;
  const setValue = useCallback(
    (next: SetStateAction<T>) =>
      setStore((current) => {
        const previous = (key in current ? current[key] : initial) as T;
        const resolved = typeof next === 'function' ? (next as (p: T) => T)(previous) : next;
        return { ...current, [key]: resolved };
      }),
    // `initial` is read only while nothing is stored yet; a fresh object each render must not churn the setter.
    [key, setStore],
  );
  return [value, setValue];
}
