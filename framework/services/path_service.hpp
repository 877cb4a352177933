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

// The folder for one of the framework's directory codes; empty when this
// program has none for the code.
std::string directory_for_code(int code, const ScopeFolders& folders);

}  // namespace fw
