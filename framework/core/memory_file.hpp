#pragma once
// Bytes handed between the host and the web process by file descriptor: an
// owned descriptor, sealed memory files, and read-only views of them. No GTK
// here: the web-process extension builds this file too.
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "framework/core/result.hpp"

namespace fw {

// Closes its descriptor when it goes.
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : fd_(fd) {}
  ~OwnedFd();
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept;
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// A memory file holding a copy of `bytes`, sealed so that no one can write,
// grow or shrink it afterwards.
Result<OwnedFd> sealed_memory_file(std::span<const std::uint8_t> bytes);

// The same in steps, for bytes that come in pieces: an empty memory file,
// bytes added at its end, and the seals.
Result<OwnedFd> new_memory_file();
Status append_to_memory_file(int fd, std::span<const std::uint8_t> bytes);
Status seal_memory_file(int fd);

// A read-only mapping of a memory file sealed against writing and shrinking,
// so reading it can neither fault nor see the bytes change under it. Any
// other descriptor is refused: it comes from the sandboxed web process.
class SealedView {
 public:
  static Result<std::shared_ptr<const SealedView>> map(int fd);
  SealedView(OwnedFd file, const std::uint8_t* data, std::size_t size)
      : file_(std::move(file)), data_(data), size_(size) {}
  ~SealedView();
  SealedView(const SealedView&) = delete;
  SealedView& operator=(const SealedView&) = delete;
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  // The sealed file itself, for copying it whole without touching the mapping.
  int fd() const { return file_.get(); }

 private:
  OwnedFd file_;
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace fw
