#include "src/lock_guess.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace korvel {
namespace {

constexpr std::size_t kBlock = 8192;
constexpr std::string_view kMarker = "/Encrypt";

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// One read, asking for a whole block; true when the returned bytes hold
// the marker.
bool block_has_marker(int fd, off_t offset) {
  char buffer[kBlock];  // only the bytes the read returns are searched
  ssize_t got;
  do {
    got = ::pread(fd, buffer, kBlock, offset);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  return std::string_view(buffer, static_cast<std::size_t>(got)).find(kMarker) !=
         std::string_view::npos;
}

}  // namespace

bool lock_guess(const std::string& path, std::uint64_t size) {
  return lock_guess_at(AT_FDCWD, path.c_str(), size);
}

bool lock_guess_at(int dir_fd, const char* name, std::uint64_t size) {
  // Non-blocking: an entry that became a pipe since it was checked must not
  // hang the event loop; a read then fails and the guess is false.
  FileDescriptor file(::openat(dir_fd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return false;
  if (block_has_marker(file.get(), 0)) return true;
  // Positioned reads: the offset comes from the size already known, which
  // spares a seek per file.
  if (size < kBlock) return false;
  return block_has_marker(file.get(), static_cast<off_t>(size - kBlock));
}

}  // namespace korvel
