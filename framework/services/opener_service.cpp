/*
 * Answers the page's open_url command: it reads the url argument, checks it against the context's
 * url rule, and then hands it to the injected launcher, answering null or the launcher's error.
 */
#include "framework/services/opener_service.hpp"

#include "framework/core/arg_reader.hpp"
#include "framework/scripts/page_script_sources.hpp"

namespace fw {

std::string OpenerService::page_script() const {
  return std::string(scripts::opener);
}

void OpenerService::handle(const std::string& command, Invoke& call, ServiceEnv& env) {
  if (command != "open_url") return answer_unavailable(call);
  auto url = ArgReader(call).text("url");
  if (!url) return;
  // Without a url rule, every url is refused.
  if (!env.context.url_allowed || !env.context.url_allowed(*url)) {
    call.responder.error("Not allowed to open url " + *url);
    return;
  }
  auto launched = launch_(*url);
  if (!launched) return call.responder.error(launched.error());
  call.responder.json("null");
}

}  // namespace fw
