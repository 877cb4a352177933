#include "framework/services/save_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "framework/core/resolve_links.hpp"

namespace fw {
namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes and reports the close's own failure (a late write error).
  bool close_checked() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

Error failure(const std::string& path, int error) {
  return Error{"failed to write file " + path + ": " + std::strerror(error)};
}

// Saves in flight and their temporary files, so that the program's end can
// wait for them and leave no temporary file. Never destroyed: detached
// workers may still use it while the process exits.
struct SavesInFlight {
  std::mutex lock;
  std::condition_variable idle;
  int active = 0;
  bool closing = false;
  std::set<std::string> temporaries;
};

SavesInFlight& saves() {
  static auto* state = new SavesInFlight;
  return *state;
}

class SaveTicket {
 public:
  SaveTicket() {
    std::lock_guard<std::mutex> guard(saves().lock);
    admitted_ = !saves().closing;
    if (admitted_) ++saves().active;
  }
  ~SaveTicket() {
    if (!admitted_) return;
    std::lock_guard<std::mutex> guard(saves().lock);
    --saves().active;
    saves().idle.notify_all();
  }
  bool admitted() const { return admitted_; }

 private:
  bool admitted_ = false;
};

// What a save writes: bytes in memory, or the whole of an open file, which
// the kernel copies page by page (never mapped or read into memory here).
struct Content {
  std::span<const std::uint8_t> bytes;
  int fd = -1;
  std::uint64_t size = 0;
};

Content in_memory(std::span<const std::uint8_t> bytes) { return {bytes, -1, bytes.size()}; }

bool write_bytes_at(int fd, std::span<const std::uint8_t> bytes, off_t at, int* error) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The rest of the open file from `from` on, through a buffer: for a source
// the kernel cannot copy directly.
bool copy_through_buffer(int to, const Content& content, off_t from, int* error) {
  std::vector<std::uint8_t> buffer(1 << 20);
  for (off_t at = from; static_cast<std::uint64_t>(at) < content.size;) {
    ssize_t n = ::pread(content.fd, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A source that ends before its size would leave a file cut short.
      *error = n < 0 ? errno : EIO;
      return false;
    }
    if (!write_bytes_at(to, {buffer.data(), static_cast<std::size_t>(n)}, at, error)) return false;
    at += n;
  }
  return true;
}

// Writes the content at the start of fd.
bool write_content(int fd, const Content& content, int* error) {
  if (content.fd < 0) return write_bytes_at(fd, content.bytes, 0, error);
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    *error = errno;
    return false;
  }
  off_t at = 0;
  while (static_cast<std::uint64_t>(at) < content.size) {
    ssize_t n = ::sendfile(fd, content.fd, &at, static_cast<std::size_t>(content.size - static_cast<std::uint64_t>(at)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EINVAL || errno == ENOSYS)) return copy_through_buffer(fd, content, at, error);
    if (n <= 0) {
      *error = n < 0 ? errno : EIO;
      return false;
    }
  }
  return true;
}

std::string folder_of(const std::string& resolved) {
  auto slash = resolved.rfind('/');
  return slash == 0 ? "/" : resolved.substr(0, slash);
}

std::string temporary_name(const std::string& folder) {
  // Short whatever the target's name: a long name must not pass NAME_MAX.
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::memcpy(random, &now, sizeof random);
  }
  static const char digits[] = "0123456789abcdef";
  std::string name = ".korvel-";
  for (unsigned char b : random) {
    name += digits[b >> 4];
    name += digits[b & 15];
  }
  return (folder == "/" ? "" : folder) + "/" + name + ".tmp";
}

// Creates the temporary file: unnamed where the file system has them (a
// kill, or any end, leaves nothing behind), and then its name is ""; else
// named and registered so the program's end can remove it. None, with *error
// set, when the folder takes no new file; ECANCELED when the program is
// closing.
std::optional<std::string> create_temporary(const std::string& folder, mode_t mode, bool unnamed, Fd& fd,
                                            int* error) {
  std::lock_guard<std::mutex> guard(saves().lock);
  *error = ECANCELED;
  if (saves().closing) return std::nullopt;
  if (unnamed) {
    int created = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (created >= 0) {
      fd.reset(created);
      return std::string();
    }
    *error = errno;
    // Only a file system without unnamed files falls back to a named one.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return std::nullopt;
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = temporary_name(folder);
    int created = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (created >= 0) {
      fd.reset(created);
      saves().temporaries.insert(name);
      return name;
    }
    *error = errno;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

Error closing_error(const std::string& path) {
  return Error{"failed to write file " + path + ": the program is closing"};
}

std::optional<std::vector<char>> xattr_names(int fd) {
  ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size < 0) {
    if (errno == ENOTSUP) return std::vector<char>();
    return std::nullopt;
  }
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::flistxattr(fd, names.data(), names.size());
  if (size < 0) return std::nullopt;
  names.resize(static_cast<std::size_t>(size));
  return names;
}

template <typename Visit>
void each_name(const std::vector<char>& names, Visit visit) {
  for (const char* name = names.data(); name < names.data() + names.size();
       name += std::strlen(name) + 1)
    visit(name);
}

void drop_temporary(const std::string& name) {
  std::lock_guard<std::mutex> guard(saves().lock);
  if (saves().temporaries.erase(name)) ::unlink(name.c_str());
}

// Gives the new file the old one's owner, group, mode and extended
// attributes (ACLs among them). False when any of them cannot be kept.
bool copy_identity(int from, int to, const struct stat& old) {
  struct stat now {};
  if (::fstat(to, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      ::fchown(to, old.st_uid, old.st_gid) != 0)
    return false;
  // After the owner: changing it may clear the set-id bits.
  if (::fchmod(to, old.st_mode & 07777) != 0) return false;
  auto wanted = xattr_names(from);
  auto inherited = xattr_names(to);
  if (!wanted || !inherited) return false;
  bool kept = true;
  // What the folder gave the new file (a default ACL) and the old one lacks goes.
  each_name(*inherited, [&](const char* name) {
    bool in_old = false;
    each_name(*wanted, [&](const char* w) { in_old |= std::strcmp(w, name) == 0; });
    if (!in_old && ::fremovexattr(to, name) != 0) kept = false;
  });
  each_name(*wanted, [&](const char* name) {
    ssize_t length = ::fgetxattr(from, name, nullptr, 0);
    std::vector<char> value(length > 0 ? static_cast<std::size_t>(length) : 0);
    if (length >= 0) length = ::fgetxattr(from, name, value.data(), value.size());
    if (length < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(length), 0) != 0)
      kept = false;
  });
  return kept;
}

// Gives the written unnamed file a short name in folder, to be renamed over
// the target at once: none, with *error set, when it cannot be linked.
std::optional<std::string> link_unnamed(int fd, const std::string& folder, int* error) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = temporary_name(folder);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    // Without /proc, the descriptor itself (this needs a capability).
    if (errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return name;
    *error = errno;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

enum class Replaced { Done, CannotKeepIdentity, CannotLinkUnnamed };

// Writes a temporary file and renames it over target. CannotKeepIdentity
// (nothing changed) when the folder takes no temporary file or the old
// file's identity cannot be copied to it; CannotLinkUnnamed (nothing
// changed) when an unnamed one was written but cannot be given a name.
Result<Replaced> replace_atomically(const std::string& path, const std::string& target,
                                    const Content& content, const struct stat* old,
                                    int old_fd, bool unnamed) {
  Fd fd;
  int error = 0;
  // A new file gets the usual mode less the umask; a replacement the old mode.
  auto temp = create_temporary(folder_of(target), old ? 0600 : 0666, unnamed, fd, &error);
  if (!temp) {
    if (error == ECANCELED) return closing_error(path);
    if (!old) return failure(path, error);
    return Replaced::CannotKeepIdentity;
  }
  if (old && !copy_identity(old_fd, fd.get(), *old)) {
    fd.reset();
    drop_temporary(*temp);
    return Replaced::CannotKeepIdentity;
  }
  bool written = write_content(fd.get(), content, &error);
  if (written && ::fsync(fd.get()) != 0) written = false, error = errno;
  // An unnamed file stays open until it is linked: closing it would end it.
  if (written && !temp->empty() && !fd.close_checked()) written = false, error = errno;
  if (!written) {
    fd.reset();
    if (!temp->empty()) drop_temporary(*temp);
    return failure(path, error);
  }
  {
    // Under the lock: the program's end cannot come between the name and the rename.
    std::lock_guard<std::mutex> guard(saves().lock);
    if (temp->empty()) {
      // The program is ending: the old file stays as it was.
      if (saves().closing) return closing_error(path);
      auto name = link_unnamed(fd.get(), folder_of(target), &error);
      if (!name) return Replaced::CannotLinkUnnamed;
      *temp = std::move(*name);
    } else if (!saves().temporaries.count(*temp)) {
      // The program's end removed it: the old file stays as it was.
      return closing_error(path);
    } else {
      saves().temporaries.erase(*temp);
    }
    if (::rename(temp->c_str(), target.c_str()) != 0) {
      error = errno;
      ::unlink(temp->c_str());
      return failure(path, error);
    }
  }
  Fd folder(::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return Replaced::Done;
}

// An unnamed temporary first; a named one when it could not be linked.
Result<Replaced> replace_with_temporary(const std::string& path, const std::string& target,
                                        const Content& content, const struct stat* old, int old_fd) {
  auto replaced = replace_atomically(path, target, content, old, old_fd, true);
  if (replaced && replaced.value() == Replaced::CannotLinkUnnamed)
    return replace_atomically(path, target, content, old, old_fd, false);
  return replaced;
}

Status write_in_place(const std::string& path, int fd, const Content& content) {
  // Reserve the space first: a full disk is found before any byte changes.
  if (content.size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(content.size)) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return failure(path, errno);
  int error = 0;
  if (!write_content(fd, content, &error)) return failure(path, error);
  if (::ftruncate(fd, static_cast<off_t>(content.size)) != 0 || ::fsync(fd) != 0)
    return failure(path, errno);
  return ok_status();
}

// "x.pdf/" and "x.pdf/." name a folder to the system, never the file x.pdf;
// the link resolution below would drop those last parts.
bool names_a_folder(const std::string& path) {
  return path.back() == '/' || path == "." || (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0);
}

Status save_content(const std::string& path, const Content& content) {
  if (path.empty() || path.find('\0') != std::string::npos) return failure(path, ENOENT);
  if (names_a_folder(path)) {
    struct stat what {};
    // As open() answers: not a folder (ENOTDIR), missing, or a folder.
    return failure(path, ::stat(path.c_str(), &what) != 0 ? errno : EISDIR);
  }
  std::string absolute = path;
  if (absolute.front() != '/') {
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) return failure(path, errno);
    absolute = std::string(cwd) + "/" + path;
    std::free(cwd);
  }
  auto target = resolve_links(absolute);
  if (!target) return failure(path, ELOOP);
  SaveTicket ticket;
  if (!ticket.admitted()) return closing_error(path);

  struct stat old {};
  if (::stat(target->c_str(), &old) != 0) {
    if (errno != ENOENT) return failure(path, errno);
    auto created = replace_with_temporary(path, *target, content, nullptr, -1);
    if (!created) return Error{created.error()};
    return ok_status();
  }
  if (S_ISDIR(old.st_mode)) return failure(path, EISDIR);
  if (!S_ISREG(old.st_mode)) return Error{"failed to write file " + path + ": it is not a regular file"};
  // Opening for writing, without truncating, asks the system exactly what a
  // plain write would: a file the user may not write is refused here.
  Fd existing(::open(target->c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (existing.get() < 0) return failure(path, errno);
  if (old.st_nlink == 1) {
    auto replaced = replace_with_temporary(path, *target, content, &old, existing.get());
    if (!replaced) return Error{replaced.error()};
    if (replaced.value() == Replaced::Done) return ok_status();
  }
  // Hard links share the file: every name must see the new bytes.
  return write_in_place(path, existing.get(), content);
}

}  // namespace

Status save_file(const std::string& path, std::span<const std::uint8_t> bytes) {
  return save_content(path, in_memory(bytes));
}

Status save_file_from_fd(const std::string& path, int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failure(path, errno);
  if (!S_ISREG(info.st_mode)) return Error{"failed to write file " + path + ": its bytes do not come from a file"};
  return save_content(path, Content{{}, fd, static_cast<std::uint64_t>(info.st_size)});
}

void finish_saves(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> guard(saves().lock);
  saves().idle.wait_for(guard, limit, [] { return saves().active == 0; });
  saves().closing = true;
  for (const auto& name : saves().temporaries) ::unlink(name.c_str());
  saves().temporaries.clear();
}

}  // namespace fw
