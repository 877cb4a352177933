/*
 * Decides whether a path lies inside a scope of allow and deny patterns. Each pattern text is
 * compiled into segments twice: once against the given folders and once against the same folders
 * with links followed. A path is split into normalized components and matched segment by segment.
 * It passes only when no deny pattern and some allow pattern match it, both as written and after
 * its links are resolved.
 */
#include "framework/core/path_scope.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "framework/core/glob.hpp"
#include "framework/core/resolve_links.hpp"

namespace fw {
namespace {

using Segment = PathScope::Segment;
using Pattern = PathScope::Pattern;

const std::string* folder_of(std::string_view variable, const ScopeFolders& f) {
  // Maps each recognised leading variable to its ScopeFolders member. Any other name yields null,
  // and the pattern is dropped.
  static constexpr std::pair<std::string_view, std::string ScopeFolders::*> table[] = {
      {"$APPCONFIG", &ScopeFolders::app_config},
      {"$APPDATA", &ScopeFolders::app_data},
      {"$APPLOCALDATA", &ScopeFolders::app_local_data},
      {"$APPCACHE", &ScopeFolders::app_cache},
      {"$APPLOG", &ScopeFolders::app_log},
      {"$TEMP", &ScopeFolders::temp},
      {"$HOME", &ScopeFolders::home},
      {"$DESKTOP", &ScopeFolders::desktop},
      {"$DOCUMENT", &ScopeFolders::document},
      {"$DOWNLOAD", &ScopeFolders::download},
  };
  for (const auto& [name, member] : table)
    if (name == variable) return &(f.*member);
  return nullptr;
}

// None when the pattern names an unknown or unresolved variable.
std::optional<Pattern> compile(std::string_view text, const ScopeFolders& folders) {
  Pattern pattern;
  if (!text.empty() && text.front() == '$') {
    std::size_t end = std::min(text.find('/'), text.size());
    const std::string* folder = folder_of(text.substr(0, end), folders);
    if (!folder) return std::nullopt;
    // The folder's own text is literal: a "*" in a folder name is no wildcard.
    auto components = normalized_path_components(*folder);
    // A folder that is empty, relative, or holds ".." or a NUL drops the pattern.
    if (!components) return std::nullopt;
    for (auto& c : *components) pattern.push_back({Segment::Kind::Literal, std::move(c)});
    text.remove_prefix(end);
  }
  for (auto part : split_path_components(text)) {
    // Only a whole "**" part spans components. "a**b" becomes a Wild segment that matches within
    // one component.
    if (part == "**")
      pattern.push_back({Segment::Kind::AnyComponents, {}});
    else if (part.find('*') != std::string_view::npos)
      pattern.push_back({Segment::Kind::Wild, std::string(part)});
    else
      pattern.push_back({Segment::Kind::Literal, std::string(part)});
  }
  return pattern;
}

bool segment_matches(const Segment& s, const std::string& component) {
  if (s.kind == Segment::Kind::Literal) return s.text == component;
  return wildcard_match(s.text, component);
}

// "**" plays the part of "*" over components, every other segment matches
// exactly one component, so one backtrack point to the latest "**" suffices.
bool matches(const Pattern& pattern, const std::vector<std::string>& path) {
  std::size_t p = 0, c = 0;
  // star_p equal to pattern.size() means no "**" has been seen yet.
  std::size_t star_p = pattern.size(), star_c = 0;
  while (c < path.size()) {
    if (p < pattern.size() && pattern[p].kind == Segment::Kind::AnyComponents) {
      star_p = p++;
      star_c = c;
      continue;
    }
    if (p < pattern.size() && segment_matches(pattern[p], path[c])) {
      ++p;
      ++c;
      continue;
    }
    if (star_p == pattern.size()) return false;
    // On a mismatch after a "**", that "**" absorbs one more component and matching restarts just
    // after it. For example, [home, **, x] against [home, a, b, x] absorbs a, then b, then matches
    // x.
    p = star_p + 1;
    c = ++star_c;
  }
  while (p < pattern.size() && pattern[p].kind == Segment::Kind::AnyComponents) ++p;
  return p == pattern.size();
}

std::vector<Pattern> compile_all(const std::vector<std::string>& texts,
                                 const ScopeFolders& folders) {
  std::vector<Pattern> out;
  for (const auto& text : texts)
    if (auto pattern = compile(text, folders)) out.push_back(std::move(*pattern));
  return out;
}

bool any_matches(const std::vector<Pattern>& patterns, const std::vector<std::string>& path) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const Pattern& p) { return matches(p, path); });
}

}  // namespace

std::vector<std::string_view> split_path_components(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // Empty parts from leading, doubled or trailing slashes are dropped, so "/a//b/" gives "a" and
  // "b". The <= lets a final part that runs to the end of the text be kept.
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::optional<std::vector<std::string>> normalized_path_components(std::string_view path) {
  // Only absolute paths are accepted. "." parts vanish, and any ".." rejects the whole path
  // instead of being resolved: "/a/./b" gives [a, b], but "/a/../b" gives none.
  if (path.empty() || path.front() != '/') return std::nullopt;
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  std::vector<std::string> components;
  for (auto part : split_path_components(path)) {
    if (part == ".") continue;
    if (part == "..") return std::nullopt;
    components.emplace_back(part);
  }
  return components;
}

namespace {

// The folders with their links followed, so that patterns also match the
// real place a folder behind a link names.
ScopeFolders with_links_followed(ScopeFolders f) {
  for (std::string* folder : {&f.app_config, &f.app_data, &f.app_local_data, &f.app_cache, &f.app_log,
                              &f.temp, &f.home, &f.desktop, &f.document, &f.download}) {
    // Unset folders stay empty, and a folder whose links cannot be resolved keeps its given text.
    if (folder->empty()) continue;
    if (auto real = resolve_links(*folder)) *folder = *real;
  }
  return f;
}

std::vector<Pattern> compile_both(const std::vector<std::string>& texts, const ScopeFolders& folders,
                                  const ScopeFolders& real) {
  auto out = compile_all(texts, folders);
  auto more = compile_all(texts, real);
  // Both compilations are kept, so a pattern matches a path under either the folder's given
  // location or its real one.
  out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  return out;
}

}  // namespace

PathScope::PathScope(const std::vector<std::string>& allow, const std::vector<std::string>& deny,
                     const ScopeFolders& folders) {
  const ScopeFolders real = with_links_followed(folders);
  allow_ = compile_both(allow, folders, real);
  deny_ = compile_both(deny, folders, real);
}

bool PathScope::allowed(std::string_view path) const {
  auto components = normalized_path_components(path);
  if (!components) return false;
  // The path as written is checked first, and a deny match wins over any allow match.
  if (any_matches(deny_, *components) || !any_matches(allow_, *components)) return false;
  // The file the path really names counts too: a link must not lead into a
  // denied folder, nor out of the allowed ones.
  auto resolved = resolve_links(path);
  // A path whose links cannot be resolved is refused.
  if (!resolved) return false;
  auto real = normalized_path_components(*resolved);
  if (!real) return false;
  return !any_matches(deny_, *real) && any_matches(allow_, *real);
}

}  // namespace fw
