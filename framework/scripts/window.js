(() => {
  const host = window.__KORVEL_INTERNALS__;
  if (!host) return;
  // Capture phase: the press is taken before any page listener hears it.
  window.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute('data-drag-region')) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    const command = event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging';
    host.invoke('plugin:window|' + command).catch(() => {});
  }, true);
})();
