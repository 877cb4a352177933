#include "src/pdf_folder_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "src/folder_text.hpp"

namespace korvel {
namespace {

struct Entry {
  std::string name;
  unsigned char type;  // d_type: DT_DIR, DT_LNK, DT_UNKNOWN, ...
};

// A folder's entries as the file system lists them, read whole so that
// only one folder is open at a time however deep the tree is.
bool list_folder(const std::string& path, bool follow_link, std::vector<Entry>& entries) {
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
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

bool is_folder_entry(const std::string& path, unsigned char type) {
  if (type == DT_DIR) return true;
  if (type != DT_UNKNOWN) return false;
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string join(const std::string& folder, const std::string& name) {
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

struct Frame {
  std::string path;
  std::vector<Entry> entries;
  std::size_t next = 0;
};

}  // namespace

void walk_tree(const std::string& start,
               const std::function<void(const std::string&, std::string_view)>& visit) {
  if (start.empty() || start.find('\0') != std::string::npos) return;
  visit(start, final_name(start).value_or(std::string_view()));

  // An explicit stack: no depth limit, and no recursion to overflow.
  std::vector<Frame> stack(1);
  stack.back().path = start;
  if (!list_folder(start, true, stack.back().entries)) return;
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.entries.size()) {
      stack.pop_back();
      continue;
    }
    const Entry& entry = top.entries[top.next++];
    std::string path = join(top.path, entry.name);
    visit(path, entry.name);
    if (!is_folder_entry(path, entry.type)) continue;
    Frame child;
    child.path = std::move(path);
    if (list_folder(child.path, false, child.entries)) stack.push_back(std::move(child));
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
