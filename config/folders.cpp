/*
 * Resolves the folders that the fs scope's variables stand for, using an injected environment
 * lookup, the password database and the user-dirs.dirs file. resolve_scope_folders first finds the
 * home folder and derives the four XDG base folders from it. It then reads the user folders from
 * the config base and joins the application identifier onto each base. A folder that cannot be
 * found comes out as an empty string, and under() keeps it empty.
 */
#include "config/folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>
#include <vector>

namespace korvel {
namespace {

constexpr const char* kIdentifier = "com.korvel.papyrine";

// A lone "/" stays intact: "/home/a//" becomes "/home/a", but "/" stays "/".
std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::optional<std::string> absolute_env(const EnvLookup& env, const char* name) {
  auto value = env(name);
  // Unset, empty and relative values all count as absent, so callers fall back to their defaults.
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return without_trailing_slashes(*value);
}

std::string home_folder(const EnvLookup& env) {
  if (auto home = absolute_env(env, "HOME")) return *home;
  // The 16 KiB buffer holds the strings of the passwd entry; a failed or missing lookup, or a home
  // that is not absolute, yields an empty home.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return without_trailing_slashes(found->pw_dir);
  return {};
}

std::string xdg_base(const EnvLookup& env, const char* name, const std::string& home,
                     const char* fallback) {
  if (auto value = absolute_env(env, name)) return *value;
  // With no home and no variable the base is empty, not a bare fallback such as "/.config".
  return home.empty() ? std::string() : home + fallback;
}

std::string under(const std::string& base, const std::string& rest) {
  // An empty base stays empty, so an unknown folder never turns into "/rest".
  return base.empty() ? std::string() : base + "/" + rest;
}

// One line of user-dirs.dirs: XDG_NAME_DIR="$HOME/sub" or XDG_NAME_DIR="/abs".
std::optional<std::string> user_dir_value(std::string_view line, std::string_view key,
                                          const std::string& home) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (line.substr(0, key.size()) != key) return std::nullopt;
  line.remove_prefix(key.size());
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (line.empty() || line.front() != '=') return std::nullopt;
  line.remove_prefix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  // The value must start with a quote, and rfind takes the last quote on the line, so a line with
  // only the opening quote has close == 0 and is refused.
  if (line.size() < 2 || line.front() != '"') return std::nullopt;
  auto close = line.rfind('"');
  if (close == 0) return std::nullopt;
  std::string_view value = line.substr(1, close - 1);
  std::string path;
  // Only "$HOME" alone or followed by "/" is expanded: "$HOME/Docs" with home "/home/a" gives
  // "/home/a/Docs", while "$HOMEX" is refused.
  if (value.substr(0, 5) == "$HOME" && (value.size() == 5 || value[5] == '/')) {
    if (home.empty()) return std::nullopt;
    path = home + std::string(value.substr(5));
  } else if (!value.empty() && value.front() == '/') {
    path = std::string(value);
  } else {
    return std::nullopt;
  }
  return without_trailing_slashes(path);
}

struct UserDirs {
  std::string desktop, documents, download;
};

UserDirs user_dirs(const std::string& config_home, const std::string& home) {
  UserDirs dirs{under(home, "Desktop"), under(home, "Documents"), under(home, "Downloads")};
  // Without a config folder the defaults under home stand; within the file, a later line for the
  // same key overrides an earlier one.
  if (config_home.empty()) return dirs;
  std::ifstream file(config_home + "/user-dirs.dirs");
  std::string line;
  while (std::getline(file, line)) {
    if (auto v = user_dir_value(line, "XDG_DESKTOP_DIR", home)) dirs.desktop = *v;
    if (auto v = user_dir_value(line, "XDG_DOCUMENTS_DIR", home)) dirs.documents = *v;
    if (auto v = user_dir_value(line, "XDG_DOWNLOAD_DIR", home)) dirs.download = *v;
  }
  return dirs;
}

}  // namespace

fw::ScopeFolders resolve_scope_folders(const std::string& identifier, const EnvLookup& env) {
  const std::string home = home_folder(env);
  const std::string config = xdg_base(env, "XDG_CONFIG_HOME", home, "/.config");
  const std::string data = xdg_base(env, "XDG_DATA_HOME", home, "/.local/share");
  const std::string cache = xdg_base(env, "XDG_CACHE_HOME", home, "/.cache");
  const std::string state = xdg_base(env, "XDG_STATE_HOME", home, "/.local/state");
  const UserDirs dirs = user_dirs(config, home);

  fw::ScopeFolders folders;
  folders.app_config = under(config, identifier);
  folders.app_data = under(data, identifier);
  folders.app_local_data = folders.app_data;
  folders.app_cache = under(cache, identifier);
  // Two joins: a state of "/home/a/.local/state" gives "/home/a/.local/state/ID/logs", and an
  // empty state gives an empty log folder.
  folders.app_log = under(under(state, identifier), "logs");
  folders.temp = absolute_env(env, "TMPDIR").value_or("/tmp");
  folders.home = home;
  folders.desktop = dirs.desktop;
  folders.document = dirs.documents;
  folders.download = dirs.download;
  return folders;
}

fw::ScopeFolders app_scope_folders() {
  return resolve_scope_folders(kIdentifier, [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  });
}

}  // namespace korvel
