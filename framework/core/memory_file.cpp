/*
 * Passes bytes between processes by descriptor using Linux memory files. A file is created, filled
 * by looping writes, and sealed so its size and contents are fixed. A received descriptor is
 * checked for those seals, bounded in size, duplicated and mapped read-only. SealedView keeps the
 * duplicate and the mapping together and unmaps when its last shared owner lets go.
 */
#include "framework/core/memory_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "framework/core/file_limits.hpp"

namespace fw {

OwnedFd::~OwnedFd() {
  if (fd_ >= 0) ::close(fd_);
}

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
  if (this != &other) {
    // Closes the descriptor already held before taking over the other's, so assignment never leaks
    // one.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Result<OwnedFd> new_memory_file() {
  // MFD_ALLOW_SEALING must be set here, or the later F_ADD_SEALS in seal_memory_file fails.
  OwnedFd file(::memfd_create("korvel-bytes", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (file.get() < 0) return Error{std::string("cannot make a memory file: ") + std::strerror(errno)};
  return file;
}

Status append_to_memory_file(int fd, std::span<const std::uint8_t> bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write interrupted by a signal is retried, and a short write continues from where it
    // stopped.
    if (n < 0 && errno == EINTR) continue;
    // A write that returns zero with bytes still left counts as a failure, so the loop cannot
    // spin.
    if (n <= 0) return Error{std::string("cannot fill a memory file: ") + std::strerror(errno)};
    done += static_cast<size_t>(n);
  }
  return ok_status();
}

Status seal_memory_file(int fd) {
  // F_SEAL_SEAL stops anyone from adding further seals later, so the set applied here is final.
  if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return Error{std::string("cannot seal a memory file: ") + std::strerror(errno)};
  return ok_status();
}

Result<OwnedFd> sealed_memory_file(std::span<const std::uint8_t> bytes) {
  auto file = new_memory_file();
  if (!file) return file;
  if (auto filled = append_to_memory_file(file.value().get(), bytes); !filled) return Error{filled.error()};
  if (auto sealed = seal_memory_file(file.value().get()); !sealed) return Error{sealed.error()};
  return file;
}

Result<std::shared_ptr<const SealedView>> SealedView::map(int fd) {
  const int seals = ::fcntl(fd, F_GET_SEALS);
  // Only the shrink and write seals are required: growing alone can neither make a mapping fault
  // nor change the mapped bytes.
  constexpr int needed = F_SEAL_SHRINK | F_SEAL_WRITE;
  if (seals < 0 || (seals & needed) != needed) return Error{"the bytes did not come in a sealed memory file"};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size < 0) return Error{"cannot read the size of a memory file"};
  // A sparse file costs the sender nothing; mapping and saving it would.
  if (static_cast<std::uint64_t>(st.st_size) > kLargestFileBytes)
    return Error{"the bytes are larger than " + largest_file_text()};
  // The view keeps its own duplicate, so the caller may close fd afterwards.
  OwnedFd own(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (own.get() < 0) return Error{std::string("cannot keep a memory file: ") + std::strerror(errno)};
  const size_t size = static_cast<size_t>(st.st_size);
  // An empty file is never mapped. The view then holds a null pointer and size 0, and the
  // destructor skips munmap.
  if (size == 0) return std::make_shared<const SealedView>(std::move(own), nullptr, 0);
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return Error{std::string("cannot map a memory file: ") + std::strerror(errno)};
  return std::make_shared<const SealedView>(std::move(own), static_cast<const std::uint8_t*>(data), size);
}

SealedView::~SealedView() {
  if (size_ > 0) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace fw
