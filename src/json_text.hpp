#pragma once
#include <string>
#include <string_view>

namespace korvel {

// Appends text (UTF-8) as a JSON string with only the escapes JSON
// requires: \" \\ \b \t \n \f \r, and \u00xx (lower-case hex) for the other
// controls below U+0020. Everything else, "/" and non-ASCII included, is
// written as it is.
void append_json_string(std::string& out, std::string_view text);

}  // namespace korvel
