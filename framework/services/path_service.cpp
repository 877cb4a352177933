#include "framework/services/path_service.hpp"

#include <cstdlib>

#include "framework/services/args.hpp"

namespace fw {
namespace {
// The framework's directory codes that this program answers.
constexpr int kTempDirectory = 12;
constexpr int kHomeDirectory = 21;
}  // namespace

std::string temp_folder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string join_paths(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (part.front() == '/' || out.empty()) {
      out = part;  // an absolute part starts over, as path joining does
    } else {
      if (out.back() != '/') out += '/';
      out += part;
    }
  }
  return out;
}

void PathService::handle(const std::string& command, Invoke& call, ServiceEnv&) {
  if (command == "resolve_directory") {
    auto code = required_arg<int>(call, "directory");
    if (!code) return;
    std::string folder;
    if (*code == kTempDirectory) {
      folder = temp_folder();
    } else if (*code == kHomeDirectory && std::getenv("HOME")) {
      folder = std::getenv("HOME");
    } else {
      return call.responder.error("unknown path: directory " + std::to_string(*code) +
                                  " is not available in this program");
    }
    auto relative = optional_arg<std::string>(call, "path");
    if (relative && !relative->empty()) folder = join_paths({folder, *relative});
    return call.responder.json(nlohmann::json(folder).dump());
  }
  if (command == "join") {
    auto parts = required_arg<std::vector<std::string>>(call, "paths");
    if (!parts) return;
    return call.responder.json(nlohmann::json(join_paths(*parts)).dump());
  }
  unavailable(call);
}

}  // namespace fw
