#include "framework/core/glob.hpp"

#include <cstddef>
#include <optional>

namespace fw {
namespace {

struct BracketMatch {
  bool matched;
  std::size_t end;  // index just past the closing "]"
};

// Matches c against the bracket expression that opens at pattern[open].
// Returns none when the expression has no closing "]".
std::optional<BracketMatch> match_bracket(std::string_view pattern, std::size_t open, char c) {
  std::size_t i = open + 1;
  bool negated = false;
  if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^')) {
    negated = true;
    ++i;
  }
  bool matched = false;
  bool first = true;
  while (i < pattern.size()) {
    char lo = pattern[i];
    if (lo == ']' && !first) return BracketMatch{matched != negated, i + 1};
    first = false;
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      auto ulo = static_cast<unsigned char>(lo);
      auto uhi = static_cast<unsigned char>(pattern[i + 2]);
      auto uc = static_cast<unsigned char>(c);
      if (ulo <= uc && uc <= uhi) matched = true;
      i += 3;
    } else {
      if (lo == c) matched = true;
      ++i;
    }
  }
  return std::nullopt;
}

// Iterative match with one backtrack point for the latest "*": linear in
// practice, no recursion.
// Matches one text character at pattern[p]; returns the index past the
// pattern element when it matches.
template <bool Glob>
std::optional<std::size_t> match_one(std::string_view pattern, std::size_t p, char c) {
  char pc = pattern[p];
  if constexpr (Glob) {
    if (pc == '?') return p + 1;
    if (pc == '[') {
      if (auto bracket = match_bracket(pattern, p, c)) {
        if (bracket->matched) return bracket->end;
        return std::nullopt;
      }
      // An unclosed "[" is an ordinary character.
    }
  }
  if (pc == c) return p + 1;
  return std::nullopt;
}

// Iterative match with one backtrack point for the latest "*": no recursion,
// so long texts cannot exhaust the stack.
template <bool Glob>
bool match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star_p = std::string_view::npos, star_t = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star_p = p++;
      star_t = t;
      continue;
    }
    if (p < pattern.size()) {
      if (auto next = match_one<Glob>(pattern, p, text[t])) {
        p = *next;
        ++t;
        continue;
      }
    }
    if (star_p == std::string_view::npos) return false;
    p = star_p + 1;
    t = ++star_t;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view text) {
  return match<false>(pattern, text);
}

bool glob_match(std::string_view pattern, std::string_view text) {
  return match<true>(pattern, text);
}

}  // namespace fw
