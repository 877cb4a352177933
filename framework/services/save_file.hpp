#pragma once
// Saving a whole file for the pages. Every route that writes a user's file
// goes through here, so the rules are kept in one place:
// - links are followed, the final one included (a dangling link gets its
//   target created);
// - a file the user may not write is refused as a plain write would be;
// - where the file's identity can be kept (one name, owner, group, mode,
//   extended attributes and ACLs), the bytes go to a temporary file in the
//   same folder that is renamed over the file, so a failure leaves the old
//   file whole. The temporary file is unnamed (O_TMPFILE) until it is
//   complete, so even a kill leaves nothing behind; it is short-named where
//   the file system has no unnamed files;
// - otherwise (hard links, a folder the user cannot write, an owner or
//   attributes that cannot be copied) the file is written in place;
// - when the program ends, saves in flight are waited for (bounded) and no
//   temporary file is left behind.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "framework/core/invoke.hpp"
#include "framework/core/result.hpp"

namespace fw {

Status save_file(const std::string& path, std::span<const std::uint8_t> bytes);
inline Status save_file(const std::string& path, const Bytes& bytes) {
  return save_file(path, std::span<const std::uint8_t>(bytes.data(), bytes.size()));
}
// The whole content of an open file (a memfd, for example), from offset 0,
// copied by the kernel: the bytes are never mapped or held here.
Status save_file_from_fd(const std::string& path, int fd);

// Called once as the program ends: waits up to limit for saves in flight,
// then refuses new ones and removes the temporary files of those still
// running (their targets keep their old content).
void finish_saves(std::chrono::milliseconds limit);

}  // namespace fw
