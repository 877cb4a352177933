/*
 * Keeps files open under an (owner, handle) key until they are closed or left unread too long.
 * Also reads byte ranges of them, checking that each file still has the size it had when opened.
 * keep sweeps idle entries before counting the owner's open files, find refreshes an entry's read
 * time, and read_served_range works on the descriptor of a found File.
 */
#include "framework/core/served_files.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace fw {

Result<std::string> ServedFiles::keep(const std::string& owner, File file, Clock::time_point now) {
  // The sweep covers every owner, so keeping a file for one window also drops files that other
  // windows left idle.
  for (auto it = files_.begin(); it != files_.end();) {
    if (now - it->second.last_read > kIdleLimit) it = files_.erase(it);
    else ++it;
  }
  if (open_count(owner) >= kOpenLimit) return Error{"too many answers are open in this window"};
  // Handles come from one counter shared by all owners ("1", "2" and so on), so a handle is not
  // handed out twice by the same ServedFiles.
  std::string handle = std::to_string(++kept_);
  files_.emplace(std::make_pair(owner, handle), Kept{std::move(file), now});
  return handle;
}

Result<ServedFiles::File> ServedFiles::find(const std::string& owner, const std::string& handle, Clock::time_point now) {
  auto found = files_.find({owner, handle});
  if (found == files_.end()) return Error{"no open answer has that handle"};
  found->second.last_read = now;
  // Returns a copy of the File, which shares ownership of the descriptor with the kept entry.
  return found->second.file;
}

void ServedFiles::close(const std::string& owner, const std::string& handle) { files_.erase({owner, handle}); }

std::size_t ServedFiles::open_count(const std::string& owner) const {
  std::size_t count = 0;
  // Keys sort by owner first, and the empty handle sorts before any other, so the owner's entries
  // form one run starting at this bound.
  for (auto it = files_.lower_bound({owner, std::string()}); it != files_.end() && it->first.first == owner; ++it)
    ++count;
  return count;
}

Result<Bytes> read_served_range(int fd, std::uint64_t size, std::uint64_t begin, std::uint64_t end) {
  // An empty range is refused. end is checked against size before the subtraction, so end - begin
  // cannot wrap.
  if (begin >= end || end > size || end - begin > kLargestServedRange) return Error{"the range is not within the file"};
  Bytes out;
  try {
    out.resize(static_cast<std::size_t>(end - begin));
  } catch (const std::bad_alloc&) {
    return Error{"the range does not fit in the memory left"};
  }
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(begin + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{std::string("cannot read the file: ") + std::strerror(errno)};
    // Zero bytes before the range is filled means the file has shrunk.
    if (n == 0) return Error{"the file changed size while it was read"};
    done += static_cast<std::size_t>(n);
  }
  // For the last range, a one-byte read at the old size must find the end of the file. With size
  // 100 and range [90, 100), any byte at offset 100 means the file grew.
  if (end == size) {
    std::uint8_t more = 0;
    ssize_t n;
    do n = ::pread(fd, &more, 1, static_cast<off_t>(size));
    while (n < 0 && errno == EINTR);
    if (n != 0) return Error{"the file changed size while it was read"};
  }
  return out;
}

}  // namespace fw
