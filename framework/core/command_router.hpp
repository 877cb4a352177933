#pragma once
// The host end of the command channel: accepts calls only with the per-launch
// key from the program's own pages, sends "plugin:" names to the host
// services under the grant check and every other name to the program's
// command handler.
#include <map>
#include <string>

#include "framework/core/app_builder.hpp"
#include "framework/core/call_source.hpp"
#include "framework/core/invoke.hpp"
#include "framework/core/service.hpp"

namespace fw {

class CommandRouter {
 public:
  CommandRouter(const AppBuilder& builder, ServiceEnv env);
  void route(const CallSource& source, Invoke& call);
  // Whether a call from source would be let in at all: the key and the page.
  bool admits(const CallSource& source) const;

 private:
  const AppBuilder& builder_;
  ServiceEnv env_;
  std::map<std::string, Service*> services_;
};

}  // namespace fw
