/*
 * Indexes grants by command id, merging all grants of one id into a list of distinct window
 * patterns. It answers each check by glob-matching the window label against that list.
 */
#include "framework/core/acl.hpp"

#include <algorithm>

#include "framework/core/glob.hpp"

namespace fw {

CommandAcl::CommandAcl(const std::vector<CommandGrant>& grants) {
  for (const auto& grant : grants) {
    auto& patterns = windows_by_command_[grant.command_id];
    for (const auto& window : grant.windows) {
      if (std::find(patterns.begin(), patterns.end(), window) == patterns.end())
        patterns.push_back(window);
    }
  }
}

bool CommandAcl::allowed(std::string_view command_id, std::string_view window_label) const {
  auto it = windows_by_command_.find(std::string(command_id));
  // Unknown command ids are refused outright; otherwise a single matching pattern is enough.
  if (it == windows_by_command_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](const std::string& pattern) {
    return glob_match(pattern, window_label);
  });
}

std::string acl_refusal_text(std::string_view command_id) {
  return "Command " + std::string(command_id) + " not allowed by ACL";
}

}  // namespace fw
