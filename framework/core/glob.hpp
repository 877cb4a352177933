#pragma once
// Pattern matching for window labels and scope patterns.
#include <string_view>

namespace fw {

// Whole-text match where "*" stands for any run of characters (also none)
// and every other character stands for itself.
bool wildcard_match(std::string_view pattern, std::string_view text);

// Whole-text glob match: "*" any run of characters, "?" one character,
// "[abc]", "[a-z]", "[!a-z]" or "[^a-z]" one character of (or not of) a set.
// A "[" without its closing "]" stands for itself.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace fw
