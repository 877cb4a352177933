#pragma once
// The folder scan's tree walk and its file-name filter.
#include <functional>
#include <string>
#include <string_view>

namespace korvel {

// One entry of the walk. (at_fd, at_name) address the entry for the *at
// system calls: the open folder holding it and its name, or AT_FDCWD and
// the whole path.
struct WalkEntry {
  const std::string& path;
  std::string_view name;
  int at_fd;
  const char* at_name;
};

// Calls visit for every entry of the tree at start, depth first in
// pre-order: start itself first, then each folder's entries in the order
// the file system lists them, a folder's own entries right after it. Links
// inside the tree are not followed into; start is followed when it is a
// link. Entries that cannot be read are skipped. Paths join with "/", with
// none added after a folder text that already ends in "/".
void walk_tree(const std::string& start, const std::function<void(const WalkEntry&)>& visit);

// The lower-cased text after the last "." of the name is "pdf"; a name
// whose only "." is its first character has no extension.
bool has_pdf_extension(std::string_view name);

}  // namespace korvel
