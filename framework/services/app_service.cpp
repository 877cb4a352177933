/*
 * Answers the app service's commands with one JSON string each, taken from the program's identity
 * or the framework version constant; any other command is answered as unavailable.
 */
#include "framework/services/app_service.hpp"

#include "framework/core/arg_reader.hpp"

namespace fw {

void AppService::handle(const std::string& command, Invoke& call, ServiceEnv& env) {
  const AppIdentity& identity = env.context.identity;
  auto text = [&](const std::string& value) { call.responder.json(nlohmann::json(value).dump()); };
  if (command == "name") return text(identity.name);
  if (command == "version") return text(identity.version.text());
  if (command == "identifier") return text(identity.identifier);
  if (command == "framework_version") return text(kFrameworkVersion);
  answer_unavailable(call);
}

}  // namespace fw
