#pragma once
#include "framework/core/service.hpp"

namespace fw {

// The version of this web-view framework layer, beside the program's own.
inline constexpr const char* kFrameworkVersion = "1.0.0";

// The application's name, version and identifier, from its identity, and
// the framework's version.
class AppService : public Service {
 public:
  std::string id() const override { return "app"; }
  void handle(const std::string& command, Invoke& call, ServiceEnv& env) override;
};

}  // namespace fw
