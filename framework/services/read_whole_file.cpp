#include "framework/services/read_whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "framework/core/file_limits.hpp"

namespace fw {
namespace {

std::string system_error(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

Result<OwnedFd> open_for_reading(const std::string& path, struct stat& st) {
  // Non-blocking open: a pipe in place of a file must not hold a worker.
  OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return Error{system_error("failed to open file", path)};
  if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
    return Error{"failed to read file " + path + ": it is a folder"};
  // A device or a pipe could answer without end.
  if (!S_ISREG(st.st_mode)) return Error{"failed to read file " + path + ": it is not a regular file"};
  return fd;
}

Error too_large(const std::string& path) {
  return Error{"failed to read file " + path + ": it is larger than " + largest_file_text()};
}

// Reads into out from `from` until the file ends or out is full; the
// count read, or none with errno set.
std::optional<std::size_t> read_into(int fd, Bytes& out, std::size_t from) {
  std::size_t done = from;
  while (done < out.size()) {
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

Result<Bytes> read_to_end(int fd, const std::string& path, std::uint64_t size) {
  if (size > kLargestFileBytes) return too_large(path);
  Bytes out;
  std::size_t done = 0;
  try {
    out.resize(size > 0 ? static_cast<std::size_t>(size) + 1 : std::size_t{1} << 16);
    for (;;) {
      auto got = read_into(fd, out, done);
      if (!got) return Error{system_error("failed to read file", path)};
      done = *got;
      if (size > 0 || done < out.size()) break;
      if (out.size() > kLargestFileBytes) return too_large(path);
      out.resize(out.size() * 2);
    }
  } catch (const std::bad_alloc&) {
    return Error{"failed to read file " + path + ": not enough memory for its " + std::to_string(size) + " bytes"};
  }
  // One byte more than the size was asked for: it tells growth from an end.
  if (size > 0 && done != size)
    return Error{"failed to read file " + path + ": it changed size while it was read (" + std::to_string(size) +
                 " bytes when opened, " + (done > size ? "more" : std::to_string(done)) + " read)"};
  out.resize(done);
  return out;
}

Answer read_answer(const std::string& path, bool takes_files, std::uint64_t files_from) {
  struct stat st {};
  auto fd = open_for_reading(path, st);
  if (!fd) return Answer::error(fd.error());
  if (takes_files && S_ISREG(st.st_mode) && st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) >= files_from)
    return Answer::open_file(std::move(fd).value(), static_cast<std::uint64_t>(st.st_size));
  auto bytes = read_to_end(fd.value().get(), path, static_cast<std::uint64_t>(st.st_size));
  if (!bytes) return Answer::error(bytes.error());
  return Answer::raw(std::move(bytes).value());
}

}  // namespace fw
