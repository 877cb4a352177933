// One observer for every page box: a long document would otherwise make a
// thousand observers at once, each with its own callback per frame.
type Watch = () => void;

const watches = new Map<Element, Watch>();
let observer: IntersectionObserver | null = null;

function shared(): IntersectionObserver {
  // The window's visible area grown by 100 px on every side; ancestors that
  // scroll (the page column) clip it.
  observer ??= new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting || entry.intersectionRatio < 0.1) continue;
        const onVisible = watches.get(entry.target);
        unwatch(entry.target);
        onVisible?.();
      }
    },
    { rootMargin: '100px', threshold: 0.1 },
  );
  return observer;
}

function unwatch(element: Element): void {
  if (!watches.delete(element)) return;
  observer?.unobserve(element);
}

/** Calls `onVisible` once, the first time a tenth of `element` is in view; the result stops watching. */
export function watchFirstVisibility(element: Element, onVisible: Watch): () => void {
  watches.set(element, onVisible);
  shared().observe(element);
  return () => unwatch(element);
}
