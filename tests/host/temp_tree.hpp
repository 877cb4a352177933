/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp and deletes it with
 * its contents on destruction. file and folder build paths under it and create missing parent
 * folders first. Copying is deleted, so only one object ever removes a given folder.
 */
#pragma once
// A fresh folder under the temporary folder for one test, removed with
// everything in it (permissions restored first).
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace host_test {

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-host-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~TempTree() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Permissions are widened on the root and on every entry before remove_all, so that folders a
    // test locked can still be emptied and removed.
    fs::permissions(root_, fs::perms::all, ignored);
    for (auto& e : fs::recursive_directory_iterator(root_, ignored))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  std::string file(const std::string& relative, const std::string& bytes = {}) const {
    std::string p = path(relative);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are on disk when the
    // path is returned; an existing file is overwritten.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string folder(const std::string& relative) const {
    std::string p = path(relative);
    std::filesystem::create_directories(p);
    return p;
  }

 private:
  std::string root_;
};

}  // namespace host_test
