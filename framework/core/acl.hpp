#pragma once
// Per-window grants of host-service commands.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fw {

// One resolved grant: a command id ("plugin:fs|read_file") and the glob
// patterns of the window labels it is granted to. Grants admit only the
// program's own pages; the channel refuses every other origin before this.
struct CommandGrant {
  std::string command_id;
  std::vector<std::string> windows;
};

class CommandAcl {
 public:
  CommandAcl() = default;
  explicit CommandAcl(const std::vector<CommandGrant>& grants);

  // True when a grant of this command id has a window pattern matching the
  // label. Equal grants act as one.
  bool allowed(std::string_view command_id, std::string_view window_label) const;

 private:
  std::unordered_map<std::string, std::vector<std::string>> windows_by_command_;
};

// The error text a refused call is answered with.
std::string acl_refusal_text(std::string_view command_id);

}  // namespace fw
