#pragma once
// File names on Linux are bytes, not necessarily UTF-8; texts the page sees
// are Unicode.
#include <string>
#include <string_view>

namespace fw {

// The bytes as UTF-8 text: valid sequences are kept, and each maximal
// invalid part is replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace fw
