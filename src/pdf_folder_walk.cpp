#include "src/pdf_folder_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "src/folder_text.hpp"

namespace korvel {
namespace {

// Folders held open at once along the current branch; deeper folders are
// reached by path, so a deep tree cannot exhaust the descriptors.
constexpr std::size_t kMaxOpenFolders = 64;

struct Entry {
  std::string name;
  unsigned char type;  // d_type: DT_DIR, DT_LNK, DT_UNKNOWN, ...
};

struct Frame {
  std::string path;
  int fd = -1;  // open folder for the *at calls, or -1: use paths
  std::vector<Entry> entries;
  std::size_t next = 0;

  Frame() = default;
  Frame(Frame&& other) noexcept
      : path(std::move(other.path)), fd(other.fd), entries(std::move(other.entries)),
        next(other.next) {
    other.fd = -1;
  }
  Frame& operator=(Frame&&) = delete;
  ~Frame() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads the folder's entries, in the file system's order, from a descriptor
// of the folder; the descriptor stays open.
bool read_entries(int fd, std::vector<Entry>& entries) {
  int listing = ::dup(fd);
  if (listing < 0) return false;
  DIR* dir = ::fdopendir(listing);
  if (!dir) {
    ::close(listing);
    return false;
  }
  while (dirent* e = ::readdir(dir)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    entries.push_back({n, e->d_type});
  }
  ::closedir(dir);
  return true;
}

// Opens the folder at (at_fd, at_name) and lists it; keeps it open when
// keep_open, else closes it.
bool open_frame(Frame& frame, int at_fd, const char* at_name, bool follow_link, bool keep_open) {
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
  int fd = ::openat(at_fd, at_name, flags);
  if (fd < 0) return false;
  bool listed = read_entries(fd, frame.entries);
  if (listed && keep_open) {
    frame.fd = fd;
  } else {
    ::close(fd);
  }
  return listed;
}

bool is_folder_entry(int at_fd, const char* at_name, unsigned char type) {
  if (type == DT_DIR) return true;
  if (type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::fstatat(at_fd, at_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

std::string join(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace

void walk_tree(const std::string& start, const std::function<void(const WalkEntry&)>& visit) {
  if (start.empty() || start.find('\0') != std::string::npos) return;
  visit({start, final_name(start).value_or(std::string_view()), AT_FDCWD, start.c_str()});

  // An explicit stack: no depth limit, and no recursion to overflow.
  std::vector<Frame> stack;
  stack.reserve(kMaxOpenFolders);
  Frame root;
  root.path = start;
  if (!open_frame(root, AT_FDCWD, start.c_str(), true, true)) return;
  stack.push_back(std::move(root));
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.entries.size()) {
      stack.pop_back();
      continue;
    }
    const Entry& entry = top.entries[top.next++];
    std::string path = join(top.path, entry.name);
    int at_fd = top.fd >= 0 ? top.fd : AT_FDCWD;
    const char* at_name = top.fd >= 0 ? entry.name.c_str() : path.c_str();
    visit({path, entry.name, at_fd, at_name});
    if (!is_folder_entry(at_fd, at_name, entry.type)) continue;
    Frame child;
    bool keep_open = stack.size() < kMaxOpenFolders;
    if (!open_frame(child, at_fd, at_name, false, keep_open)) continue;
    child.path = std::move(path);
    stack.push_back(std::move(child));
  }
}

bool has_pdf_extension(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot != 4) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(name[dot + 1]) == 'p' && lower(name[dot + 2]) == 'd' &&
         lower(name[dot + 3]) == 'f';
}

}  // namespace korvel
