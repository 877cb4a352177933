/*
 * Holds the allow list as given and accepts an address when any pattern matches it; an empty list
 * accepts none.
 */
#include "framework/core/url_scope.hpp"

#include <algorithm>
#include <utility>

#include "framework/core/glob.hpp"

namespace fw {

UrlScope::UrlScope(std::vector<std::string> allow) : allow_(std::move(allow)) {}

bool UrlScope::allowed(std::string_view url) const {
  return std::any_of(allow_.begin(), allow_.end(),
                     [&](const std::string& pattern) { return wildcard_match(pattern, url); });
}

}  // namespace fw
