#pragma once
// Files a scheme-road call answered with, kept open for the page to read by
// range, a piece per request, so that neither side ever holds a large answer
// twice. Each window reads only its own; a page that went away leaves its
// files to be closed when a new one opens after kIdleLimit unread.
// One thread only (the event loop's).
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "framework/core/invoke.hpp"
#include "framework/core/result.hpp"

namespace fw {

// The largest range one request reads.
inline constexpr std::uint64_t kLargestServedRange = std::uint64_t{16} << 20;

class ServedFiles {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kOpenLimit = 8;
  static constexpr Clock::duration kIdleLimit = std::chrono::seconds(60);

  struct File {
    std::shared_ptr<const OwnedFd> fd;
    std::uint64_t size = 0;  // when the call opened it
  };

  // Keeps the file for owner (a window) and answers its handle.
  Result<std::string> keep(const std::string& owner, File file, Clock::time_point now);
  // The file behind a handle, if it is owner's and still open.
  Result<File> find(const std::string& owner, const std::string& handle, Clock::time_point now);
  void close(const std::string& owner, const std::string& handle);
  std::size_t open_count(const std::string& owner) const;

 private:
  struct Kept {
    File file;
    Clock::time_point last_read;
  };
  std::map<std::pair<std::string, std::string>, Kept> files_;
  std::uint64_t kept_ = 0;
};

// Bytes [begin, end) of a file that had `size` bytes when it was opened: an
// error for a range outside it or larger than kLargestServedRange, and for a
// file that changed size meanwhile (the last range also checks nothing
// follows it).
Result<Bytes> read_served_range(int fd, std::uint64_t size, std::uint64_t begin, std::uint64_t end);

}  // namespace fw
