#include "src/lock_guess.hpp"

#include <fcntl.h>
#include <sys/stat.h>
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
bool block_has_marker(int fd) {
  char buffer[kBlock] = {};
  ssize_t got;
  do {
    got = ::read(fd, buffer, kBlock);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  return std::string_view(buffer, static_cast<std::size_t>(got)).find(kMarker) !=
         std::string_view::npos;
}

}  // namespace

bool lock_guess(const std::string& path) {
  // Non-blocking open: a path that became a pipe since it was checked must
  // not hang the event loop.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) return false;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (block_has_marker(file.get())) return true;
  if (::lseek(file.get(), -static_cast<off_t>(kBlock), SEEK_END) < 0) return false;
  return block_has_marker(file.get());
}

}  // namespace korvel
