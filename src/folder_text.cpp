/*
 * Splits a path at its final name: trailing "/" and "." components are stripped, the name is the
 * run after the last "/", and the folder is the text before it less its separators.
 */
#include "src/folder_text.hpp"

#include <cstddef>

namespace korvel {
namespace {

// POSIX paths: a "\" is an ordinary character of a file name.
bool is_separator(char c) { return c == '/'; }

struct Split {
  std::size_t name_begin;
  std::size_t name_end;
};

std::size_t strip_separators(std::string_view path, std::size_t end) {
  while (end > 0 && is_separator(path[end - 1])) --end;
  return end;
}

std::size_t component_begin(std::string_view path, std::size_t end) {
  std::size_t begin = end;
  while (begin > 0 && !is_separator(path[begin - 1])) --begin;
  return begin;
}

std::optional<Split> split(std::string_view path) {
  std::size_t end = strip_separators(path, path.size());
  std::size_t begin = component_begin(path, end);
  // Example: "a/b/./" strips to "a/b/.", finds the component ".", steps back past it and ends with
  // the name "b".
  while (end > 0 && path.substr(begin, end - begin) == ".") {
    end = strip_separators(path, begin);
    begin = component_begin(path, end);
  }
  std::string_view name = path.substr(begin, end - begin);
  if (name.empty() || name == "..") return std::nullopt;
  return Split{begin, end};
}

}  // namespace

std::optional<std::string_view> final_name(std::string_view path) {
  auto parts = split(path);
  if (!parts) return std::nullopt;
  return path.substr(parts->name_begin, parts->name_end - parts->name_begin);
}

std::string_view folder_text(std::string_view path) {
  auto parts = split(path);
  if (!parts) return {};
  std::size_t begin = parts->name_begin;
  std::size_t end = strip_separators(path, begin);
  // Only separators before the name: the root keeps one.
  if (begin > 0 && end == 0) ++end;
  return path.substr(0, end);
}

}  // namespace korvel
