(() => {
  const host = window.__KORVEL_INTERNALS__;
  if (!host) return;
  // alert returns at once; the box stays up while the page goes on.
  window.alert = (message) => {
    host.invoke('plugin:dialog|message', { message: String(message) }).catch(() => {});
  };
  // The page's confirm answers with a promise of the user's choice.
  // @ts-expect-error its type says the answer comes at once
  window.confirm = async (message) => {
    try {
      return (await host.invoke('plugin:dialog|confirm', { message: String(message) })) === true;
    } catch {
      return false;
    }
  };
})();
