#pragma once
#include <cstdint>
#include <string>

namespace korvel {

// True when the bytes "/Encrypt" occur in what one read of the first 8192
// bytes returns, or else in what one read of the last 8192 bytes returns.
// size is the file's size from the metadata just read: a file shorter than
// 8192 bytes has no last block and is searched once. Any failure gives
// false.
// Callers guess only for regular files: opening a device could have effects
// of its own.
bool lock_guess(const std::string& path, std::uint64_t size);

// The same for the entry name inside the open folder dir_fd (AT_FDCWD: name
// is a path), sparing the look-up of the whole path.
bool lock_guess_at(int dir_fd, const char* name, std::uint64_t size);

}  // namespace korvel
