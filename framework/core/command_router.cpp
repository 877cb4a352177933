/*
 * Checks each call's source, then dispatches it by command name. Names without the "plugin:"
 * prefix go to the builder's handler. Prefixed names must pass the context's grant check, then go
 * to the service whose id comes before "|". The service map is filled once at construction and
 * holds raw pointers to the builder's services.
 */
#include "framework/core/command_router.hpp"

#include "framework/core/acl.hpp"

namespace fw {

namespace {
constexpr std::string_view kPluginPrefix = "plugin:";

bool same_key(const std::string& a, const std::string& b) {
  // Compared in constant time: the key is the only secret of the channel.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}
}  // namespace

CommandRouter::CommandRouter(const AppBuilder& builder, ServiceEnv env)
    : builder_(builder), env_(env) {
  for (const auto& service : builder.services()) services_[service->id()] = service.get();
}

bool CommandRouter::admits(const CallSource& source) const {
  return source.from_own_page && same_key(source.key, builder_.call_key());
}

void CommandRouter::route(const CallSource& source, Invoke& call) {
  if (!admits(source)) {
    call.responder.error("call refused: it does not come from the program's own pages");
    return;
  }
  if (call.command.rfind(kPluginPrefix, 0) != 0) {
    if (!builder_.handler()(call, env_)) call.responder.error(not_found_text(call.command));
    return;
  }
  // When no grant check is set, every plugin call is refused rather than let through.
  if (!env_.context.command_allowed || !env_.context.command_allowed(call.command, call.window_label)) {
    call.responder.error(acl_refusal_text(call.command));
    return;
  }
  const std::string rest = call.command.substr(kPluginPrefix.size());
  const size_t bar = rest.find('|');
  // For "plugin:fs|read_file", rest is "fs|read_file": the service looked up is "fs", and it is
  // handed "read_file". A name with no "|" is answered as not found.
  auto service = bar == std::string::npos ? services_.end() : services_.find(rest.substr(0, bar));
  if (service == services_.end()) {
    call.responder.error(not_found_text(call.command));
    return;
  }
  service->second->handle(rest.substr(bar + 1), call, env_);
}

}  // namespace fw
