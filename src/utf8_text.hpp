#pragma once
#include <string>
#include <string_view>

namespace korvel {

// The bytes as UTF-8 text: valid sequences are kept, and each maximal
// invalid part is replaced by U+FFFD. File names on Linux are bytes, not
// necessarily UTF-8; the records carry Unicode text.
std::string utf8_text(std::string_view bytes);

}  // namespace korvel
