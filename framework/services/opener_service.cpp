#include "framework/services/opener_service.hpp"

#include "framework/core/arg_reader.hpp"

namespace fw {

std::string OpenerService::page_script() const {
  return R"JS((() => {
  const host = window.__KORVEL_INTERNALS__;
  if (!host) return;
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const anchor = event.composedPath().find((node) => node instanceof HTMLAnchorElement);
    if (!anchor || !anchor.href) return;
    if (anchor.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(anchor.href);
    } catch {
      return;
    }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    event.preventDefault();
    host.invoke('plugin:opener|open_url', { url: url.toString() }).catch(() => {});
  });
})();
)JS";
}

void OpenerService::handle(const std::string& command, Invoke& call, ServiceEnv& env) {
  if (command != "open_url") return answer_unavailable(call);
  auto url = ArgReader(call).text("url");
  if (!url) return;
  if (!env.context.url_allowed || !env.context.url_allowed(*url)) {
    call.responder.error("Not allowed to open url " + *url);
    return;
  }
  auto launched = launch_(*url);
  if (!launched) return call.responder.error(launched.error());
  call.responder.json("null");
}

}  // namespace fw
