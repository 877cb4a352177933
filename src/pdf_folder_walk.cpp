#include "src/pdf_folder_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "src/folder_text.hpp"

namespace korvel {
namespace {

// Folders held open at once along the current branch. Deeper folders take
// the descriptors of the shallowest ones, which are opened again, one name at
// a time from the nearest open folder, when the walk comes back to them; so a
// tree of any depth is walked whole, without ever using a path longer than
// one name.
constexpr std::size_t kMaxOpenFolders = 64;

struct Entry {
  std::string name;
  unsigned char type;  // d_type: DT_DIR, DT_LNK, DT_UNKNOWN, ...
};

struct Frame {
  std::string path;
  std::string name;  // within the parent folder
  int fd = -1;       // open folder for the *at calls, or -1: closed for now
  dev_t device = 0;  // identity, to know the folder opened again is the same
  ino_t inode = 0;
  std::vector<Entry> entries;
  std::size_t next = 0;

  Frame() = default;
  Frame(Frame&& other) noexcept
      : path(std::move(other.path)), name(std::move(other.name)), fd(other.fd),
        device(other.device), inode(other.inode), entries(std::move(other.entries)),
        next(other.next) {
    other.fd = -1;
  }
  Frame& operator=(Frame&&) = delete;
  ~Frame() { close_folder(); }
  void close_folder() {
    if (fd >= 0) ::close(fd);
    fd = -1;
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

int open_folder(int at_fd, const char* at_name, bool follow_link) {
  return ::openat(at_fd, at_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW));
}

// Opens the folder at (at_fd, at_name) and lists it; it stays open.
bool open_frame(Frame& frame, int at_fd, const char* at_name, bool follow_link) {
  int fd = open_folder(at_fd, at_name, follow_link);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !read_entries(fd, frame.entries)) {
    ::close(fd);
    return false;
  }
  frame.fd = fd;
  frame.device = info.st_dev;
  frame.inode = info.st_ino;
  return true;
}

class FolderStack {
 public:
  std::vector<Frame> frames;

  void push(Frame frame) {
    frames.push_back(std::move(frame));
    ++open_;
    keep_within_limit(frames.size() - 1);
  }
  void pop() {
    if (frames.back().fd >= 0) --open_;
    frames.pop_back();
  }
  // Makes sure the top folder is open again; false when it is gone or is
  // no longer the folder that was listed.
  bool reopen_top() {
    std::size_t top = frames.size() - 1;
    if (frames[top].fd >= 0) return true;
    std::size_t open = top;
    while (frames[open].fd < 0) --open;  // the start folder never closes
    for (std::size_t k = open + 1; k <= top; ++k) {
      Frame& f = frames[k];
      int fd = open_folder(frames[k - 1].fd, f.name.c_str(), false);
      struct stat info {};
      if (fd >= 0 && (::fstat(fd, &info) != 0 || info.st_dev != f.device || info.st_ino != f.inode)) {
        ::close(fd);
        fd = -1;
      }
      if (fd < 0) return false;
      f.fd = fd;
      ++open_;
      keep_within_limit(k);
    }
    return true;
  }

 private:
  // Closes the shallowest open folders below the start until the limit
  // holds, sparing the one at keep.
  void keep_within_limit(std::size_t keep) {
    for (std::size_t i = 1; open_ > kMaxOpenFolders && i < frames.size(); ++i) {
      if (i == keep || frames[i].fd < 0) continue;
      frames[i].close_folder();
      --open_;
    }
  }
  std::size_t open_ = 0;
};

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
  FolderStack stack;
  Frame root;
  root.path = start;
  if (!open_frame(root, AT_FDCWD, start.c_str(), true)) return;
  stack.push(std::move(root));
  while (!stack.frames.empty()) {
    Frame& top = stack.frames.back();
    if (top.next == top.entries.size() || !stack.reopen_top()) {
      stack.pop();
      continue;
    }
    const Entry& entry = top.entries[top.next++];
    std::string path = join(top.path, entry.name);
    visit({path, entry.name, top.fd, entry.name.c_str()});
    if (!is_folder_entry(top.fd, entry.name.c_str(), entry.type)) continue;
    Frame child;
    if (!open_frame(child, top.fd, entry.name.c_str(), false)) continue;
    child.path = std::move(path);
    child.name = entry.name;
    stack.push(std::move(child));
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
