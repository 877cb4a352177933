#pragma once
#include "framework/core/service.hpp"

namespace fw {

// Folder look-up and path joining. Paths here are POSIX: "/" is the only
// separator.
class PathService : public Service {
 public:
  std::string id() const override { return "path"; }
  void handle(const std::string& command, Invoke& call, ServiceEnv& env) override;
};

std::string join_paths(const std::vector<std::string>& parts);
std::string temp_folder();

}  // namespace fw
