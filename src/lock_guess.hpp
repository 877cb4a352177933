#pragma once
#include <string>

namespace korvel {

// True when the bytes "/Encrypt" occur in what one read of the first 8192
// bytes returns, or else in what one read of the last 8192 bytes returns.
// A file shorter than 8192 bytes is searched once. Any failure gives false.
// Only regular files are opened: reading a device or a pipe could block or
// have effects of its own.
bool lock_guess(const std::string& path);

}  // namespace korvel
