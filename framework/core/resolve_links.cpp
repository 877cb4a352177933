/*
 * Follows symbolic links through a path one component at a time, keeping a queue of pending
 * components and a list of resolved ones. Each resolved prefix is checked with lstat, and a link's
 * target replaces the link at the front of the queue; an absolute target restarts from the root.
 * Once a prefix cannot be looked at, the rest is appended as written. More than kMaxLinks links,
 * an unreadable link or a refused path give none.
 */
#include "framework/core/resolve_links.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <vector>

#include "framework/core/path_scope.hpp"

namespace fw {
namespace {

// The kernel's own limit of links followed in one look-up.
constexpr int kMaxLinks = 40;

// Rebuilds an absolute path from components; no components means the root, "/".
std::string joined(const std::vector<std::string>& components) {
  if (components.empty()) return "/";
  std::string out;
  for (const auto& c : components) {
    out += '/';
    out += c;
  }
  return out;
}

// readlink adds no NUL and truncates silently, so a result that fills the whole buffer may be cut
// short. Such a result is retried with twice the room, starting from 256 bytes.
std::optional<std::string> read_link(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

void push_front_components(std::deque<std::string>& pending, std::string_view text) {
  auto parts = split_path_components(text);
  pending.insert(pending.begin(), parts.begin(), parts.end());
}

}  // namespace

std::optional<std::string> resolve_links(std::string_view path) {
  auto components = normalized_path_components(path);
  if (!components) return std::nullopt;
  std::deque<std::string> pending(components->begin(), components->end());
  std::vector<std::string> done;
  int links = 0;
  bool beyond_what_exists = false;
  while (!pending.empty()) {
    std::string c = std::move(pending.front());
    pending.pop_front();
    if (c == ".") continue;
    if (c == "..") {
      // Only link targets bring these; they step back over the resolved folder.
      if (!done.empty()) done.pop_back();
      continue;
    }
    if (beyond_what_exists) {
      done.push_back(std::move(c));
      continue;
    }
    done.push_back(std::move(c));
    const std::string candidate = joined(done);
    struct stat info {};
    if (::lstat(candidate.c_str(), &info) != 0) {
      // Missing, unreadable or too long: the rest cannot hold links we could see.
      beyond_what_exists = true;
      continue;
    }
    if (!S_ISLNK(info.st_mode)) continue;
    // Counting before reading stops a loop of links from running forever: the 41st link refuses
    // the whole path.
    if (++links > kMaxLinks) return std::nullopt;
    auto target = read_link(candidate);
    if (!target) return std::nullopt;
    // The link component is replaced by its target. For "/a/l/b" with l pointing to "../x", done
    // goes from [a, l] to [a] and pending gains "..", "x" in front. The ".." then drops a, so the
    // result is "/x/b".
    done.pop_back();
    if (!target->empty() && target->front() == '/') done.clear();
    push_front_components(pending, *target);
  }
  return joined(done);
}

}  // namespace fw
