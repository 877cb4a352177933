/*
 * Formats and parses major.minor.patch version text.
 */
#include "framework/core/app_config.hpp"

#include <charconv>

namespace fw {

std::string SemanticVersion::text() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::optional<SemanticVersion> parse_semantic_version(const std::string& text) {
  SemanticVersion v;
  int* parts[] = {&v.major, &v.minor, &v.patch};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 3; ++i) {
    auto [next, ec] = std::from_chars(p, end, *parts[i]);
    // from_chars accepts a leading minus, so the sign check refuses "-1.0.0"; an empty part such
    // as "1..0" fails because nothing is read.
    if (ec != std::errc() || next == p || *parts[i] < 0) return std::nullopt;
    p = next;
    if (i < 2) {
      if (p == end || *p != '.') return std::nullopt;
      ++p;
    }
  }
  // Trailing text is refused: "1.1.0" gives {1,1,0}, while "1.1.0-rc" gives none.
  if (p != end) return std::nullopt;
  return v;
}

}  // namespace fw
