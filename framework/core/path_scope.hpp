#pragma once
// Global path scope of the fs service: allow and deny lists of path
// patterns, deny winning.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The folders the patterns' leading variables stand for. An empty folder
// leaves every pattern that names it matching nothing.
struct ScopeFolders {
  std::string app_config;      // $APPCONFIG
  std::string app_data;        // $APPDATA
  std::string app_local_data;  // $APPLOCALDATA
  std::string app_cache;       // $APPCACHE
  std::string app_log;         // $APPLOG
  std::string temp;            // $TEMP
  std::string home;            // $HOME
  std::string desktop;         // $DESKTOP
  std::string document;        // $DOCUMENT
  std::string download;        // $DOWNLOAD
};

// The non-empty texts between the "/" of a path.
std::vector<std::string_view> split_path_components(std::string_view text);

// The components of an absolute path with "." and empty components dropped.
// None for a relative path, a path with a ".." component or a NUL byte:
// such a path could name a place other than its text suggests, so the scope
// refuses it rather than guess how the file system resolves it.
std::optional<std::vector<std::string>> normalized_path_components(std::string_view path);

class PathScope {
 public:
  // Patterns: an optional leading folder variable, then components where
  // "*" is any run of characters within one component and a component "**"
  // any number of components, also none.
  PathScope(const std::vector<std::string>& allow, const std::vector<std::string>& deny,
            const ScopeFolders& folders);

  // Both the path as written and the path with its links followed must be
  // allowed and not denied. Folders of the patterns match both as written
  // and with their own links followed.
  bool allowed(std::string_view path) const;

  struct Segment {
    enum class Kind { Literal, Wild, AnyComponents };
    Kind kind;
    std::string text;
  };
  using Pattern = std::vector<Segment>;

 private:
  std::vector<Pattern> allow_;
  std::vector<Pattern> deny_;
};

}  // namespace fw
