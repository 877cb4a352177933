/*
 * Answers two page commands, each with a JSON string. resolve_directory maps a directory code to a
 * folder from the context and may join a relative path to it. join joins the given path parts. Any
 * other command is answered as unavailable.
 */
#include "framework/services/path_service.hpp"

#include "framework/core/arg_reader.hpp"
#include "framework/core/utf8.hpp"

namespace fw {
std::string directory_for_code(int code, const ScopeFolders& folders) {
  // The framework's directory codes.
  switch (code) {
    case 6: return folders.document;
    case 7: return folders.download;
    case 12: return folders.temp;
    case 13: return folders.app_config;
    case 14: return folders.app_data;
    case 15: return folders.app_local_data;
    case 16: return folders.app_cache;
    case 17: return folders.app_log;
    case 18: return folders.desktop;
    case 21: return folders.home;
    // A code with no folder gives an empty string, which the caller reports as unknown.
    default: return {};
  }
}

std::string join_paths(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    // For {"a", "/b", "c"} this gives "/b/c": "a" starts out, "/b" replaces it, and "c" is added
    // after a slash. Empty parts are skipped.
    if (part.front() == '/' || out.empty()) {
      out = part;  // an absolute part starts over, as path joining does
    } else {
      if (out.back() != '/') out += '/';
      out += part;
    }
  }
  return out;
}

void PathService::handle(const std::string& command, Invoke& call, ServiceEnv& env) {
  if (command == "resolve_directory") {
    ArgReader args(call);
    auto code = args.integer("directory");
    auto relative = args.optional_text("path");
    if (args.failed()) return;
    // Values outside 0..0xffff are refused before the int cast, so a wide value cannot wrap onto a
    // known code.
    std::string folder = *code >= 0 && *code <= 0xffff
                             ? directory_for_code(static_cast<int>(*code), env.context.folders)
                             : "";
    if (folder.empty())
      return call.responder.error("unknown path: directory " + std::to_string(*code) +
                                  " is not available in this program");
    // JSON text holds only Unicode; a repaired name would name another folder.
    if (!is_valid_utf8(folder))
      return call.responder.error("the folder name is not valid UTF-8: " + valid_utf8(folder));
    // A relative path that starts with "/" replaces the folder, as join_paths does.
    if (relative && !relative->empty()) folder = join_paths({folder, *relative});
    return call.responder.json(nlohmann::json(folder).dump());
  }
  if (command == "join") {
    auto parts = ArgReader(call).texts("paths");
    if (!parts) return;
    return call.responder.json(nlohmann::json(join_paths(*parts)).dump());
  }
  answer_unavailable(call);
}

}  // namespace fw
