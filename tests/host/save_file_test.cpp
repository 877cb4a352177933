// Saving whole files: every case keeps the user's file whole and leaves no
// temporary file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <algorithm>

#include "framework/core/memory_file.hpp"
#include "framework/core/resolve_links.hpp"
#include "framework/services/save_file.hpp"
#include "tests/host/case_name.hpp"
#include "tests/host/temp_tree.hpp"
#include "tests/host/unprivileged.hpp"

namespace {

namespace fs = std::filesystem;
using host_test::TempTree;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

fw::Bytes bytes_of(const std::string& text) { return fw::Bytes(text.begin(), text.end()); }

ino_t inode_of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// Names under root that look like our temporary files.
std::vector<std::string> temporaries_under(const std::string& root) {
  std::vector<std::string> found;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.path().filename().string().find("korvel-") != std::string::npos) found.push_back(e.path());
  return found;
}

bool is_root() { return ::geteuid() == 0; }

struct SaveCase {
  const char* name;
  // Makes the files; answers the path to save to.
  std::function<std::string(const TempTree&)> setup;
  bool unprivileged;  // the save runs without root's powers
  bool saved;         // else refused, the old bytes kept
  // Checked after the save, with the inode the target had before.
  std::function<void(const TempTree&, ino_t)> check;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

class SaveFileTest : public testing::TestWithParam<SaveCase> {};

const std::string kOld = "the old bytes of the user's file, longer than the new";
const std::string kNew = "%PDF-1.7 new";

// Saves kNew from memory, or from a sealed memory file as the pages' calls
// bring their bytes (copied by the kernel, never mapped).
fw::Status save_new(const std::string& path, bool from_memory_file) {
  if (!from_memory_file) return fw::save_file(path, bytes_of(kNew));
  auto file = fw::sealed_memory_file(bytes_of(kNew));
  if (!file) return fw::Error{file.error()};
  return fw::save_file_from_fd(path, file.value().get());
}

TEST_P(SaveFileTest, KeepsTheFileWholeAndLeavesNoTemporary) {
  const auto& c = GetParam();
  for (bool from_memory_file : {false, true}) {
    SCOPED_TRACE(from_memory_file ? "from a memory file" : "from memory");
    TempTree tree;
    // The child runs as nobody: the tree must be open to them.
    if (c.unprivileged) fs::permissions(tree.root(), fs::perms::all);
    const std::string path = c.setup(tree);
    const ino_t before = inode_of(path);
    std::string outcome;
    auto save = [&] {
      auto saved = save_new(path, from_memory_file);
      return saved ? std::string("saved") : saved.error();
    };
    outcome = c.unprivileged ? host_test::run_unprivileged(save) : save();
    if (c.saved) {
      EXPECT_EQ(outcome, "saved");
      EXPECT_EQ(read_text(path), kNew);
    } else {
      EXPECT_EQ(outcome.rfind("failed to write file " + path + ": ", 0), 0u) << outcome;
      EXPECT_EQ(read_text(path), kOld);
    }
    EXPECT_EQ(temporaries_under(tree.root()), std::vector<std::string>{});
    if (c.check) c.check(tree, before);
  }
}

// A file made by the tests that the unprivileged child owns.
std::string owned_file(const TempTree& tree, const std::string& relative, fs::perms mode) {
  std::string path = tree.file(relative, kOld);
  if (::chown(path.c_str(), host_test::unprivileged_uid(), host_test::unprivileged_gid()) != 0)
    ADD_FAILURE() << "chown " << path;
  fs::permissions(path, mode);
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFileTest,
    testing::Values(
        SaveCase{"PlainFileIsReplacedKeepingItsMode",
                 [](const TempTree& t) {
                   auto p = t.file("doc.pdf", kOld);
                   fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read);
                   return p;
                 },
                 false, true,
                 [](const TempTree& t, ino_t) {
                   EXPECT_EQ(fs::status(t.path("doc.pdf")).permissions(),
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
                 }},
        SaveCase{"NewFileIsCreated", [](const TempTree& t) { return t.path("new.pdf"); }, false, true,
                 nullptr},
        SaveCase{"NameOf250Bytes",
                 [](const TempTree& t) { return t.file(std::string(246, 'n') + ".pdf", kOld); }, false,
                 true, nullptr},
        SaveCase{"NameOf78CjkCharacters",
                 [](const TempTree& t) {
                   std::string name;
                   for (int i = 0; i < 78; ++i) name += "\xE6\x96\x87";  // U+6587
                   return t.file(name + ".pdf", kOld);
                 },
                 false, true, nullptr},
        SaveCase{"HardLinksKeepSharingTheNewBytes",
                 [](const TempTree& t) {
                   auto p = t.file("a.pdf", kOld);
                   fs::create_hard_link(p, t.path("b.pdf"));
                   return p;
                 },
                 false, true,
                 [](const TempTree& t, ino_t before) {
                   EXPECT_EQ(read_text(t.path("b.pdf")), kNew);
                   EXPECT_EQ(inode_of(t.path("a.pdf")), before);
                 }},
        SaveCase{"LinkStaysALinkAndItsFileIsReplaced",
                 [](const TempTree& t) {
                   t.file("real.pdf", kOld);
                   fs::create_symlink("real.pdf", t.path("link.pdf"));
                   return t.path("link.pdf");
                 },
                 false, true,
                 [](const TempTree& t, ino_t) {
                   EXPECT_TRUE(fs::is_symlink(t.path("link.pdf")));
                   EXPECT_EQ(read_text(t.path("real.pdf")), kNew);
                 }},
        SaveCase{"ReadOnlyFileIsRefusedAsAPlainWriteIs",
                 [](const TempTree& t) {
                   return owned_file(t, "ro.pdf", fs::perms::owner_read | fs::perms::group_read |
                                                      fs::perms::others_read);
                 },
                 true, false, nullptr},
        SaveCase{"WritableFileInAFolderTheUserCannotWriteIsWrittenInPlace",
                 [](const TempTree& t) {
                   t.folder("shut");
                   auto p = owned_file(t, "shut/doc.pdf", fs::perms::owner_read | fs::perms::owner_write);
                   fs::permissions(t.path("shut"), fs::perms::owner_read | fs::perms::owner_exec |
                                                       fs::perms::group_read | fs::perms::group_exec |
                                                       fs::perms::others_read | fs::perms::others_exec);
                   return p;
                 },
                 true, true,
                 [](const TempTree& t, ino_t before) { EXPECT_EQ(inode_of(t.path("shut/doc.pdf")), before); }}),
    host_test::CaseName());

// A name that ends in "/" or "/." names a folder to the system: it never
// saves over the file before it, nor creates one.
class FolderNameTest : public testing::TestWithParam<const char*> {};

TEST_P(FolderNameTest, IsRefusedAndTheFileBeforeItKept) {
  TempTree tree;
  const std::string file = tree.file("x.pdf", kOld);
  tree.folder("dir");
  for (const std::string& base : {file, tree.path("dir"), tree.path("new.pdf")}) {
    const std::string path = base + GetParam();
    auto saved = fw::save_file(path, bytes_of(kNew));
    ASSERT_FALSE(saved) << path;
    EXPECT_EQ(saved.error().rfind("failed to write file " + path + ": ", 0), 0u) << saved.error();
  }
  EXPECT_EQ(read_text(file), kOld);
  EXPECT_FALSE(fs::exists(tree.path("new.pdf")));
  EXPECT_TRUE(fs::is_directory(tree.path("dir")));
  EXPECT_EQ(temporaries_under(tree.root()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Endings, FolderNameTest, testing::Values("/", "/.", "//", "/./", "/./."),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SaveFileTest, DanglingLinkGetsItsTargetCreatedAndMissingFoldersAreNotMade) {
  TempTree tree;
  fs::create_symlink("made/by-save.pdf", tree.path("link.pdf"));
  tree.folder("made");
  ASSERT_TRUE(fw::save_file(tree.path("link.pdf"), bytes_of(kNew)));
  EXPECT_TRUE(fs::is_symlink(tree.path("link.pdf")));
  EXPECT_EQ(read_text(tree.path("made/by-save.pdf")), kNew);
  // A missing folder is not made: the save fails and nothing appears.
  auto missing = fw::save_file(tree.path("nowhere/x.pdf"), bytes_of(kNew));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos);
  EXPECT_FALSE(fs::exists(tree.path("nowhere")));
  // A folder is not a file to save over.
  auto folder = fw::save_file(tree.folder("sub"), bytes_of(kNew));
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.error().find("Is a directory"), std::string::npos);
  EXPECT_EQ(temporaries_under(tree.root()), std::vector<std::string>{});
}

TEST(SaveFileTest, OwnerOfAnotherUsersFileIsKept) {
  if (!is_root()) GTEST_SKIP() << "needs a file of another user, which only root can make";
  TempTree tree;
  fs::permissions(tree.root(), fs::perms::all);
  // Root saves nobody's file: the replacement stays nobody's.
  std::string path = tree.file("theirs.pdf", kOld);
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(fw::save_file(path, bytes_of(kNew)));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  // Nobody saves root's file that anyone may write: the owner cannot be
  // given away, so the file is written in place and stays root's.
  std::string shared = tree.file("shared.pdf", kOld);
  fs::permissions(shared, fs::perms::all);
  ino_t before = inode_of(shared);
  EXPECT_EQ(host_test::run_unprivileged([&] {
              auto saved = fw::save_file(shared, bytes_of(kNew));
              return saved ? std::string("saved") : saved.error();
            }),
            "saved");
  EXPECT_EQ(read_text(shared), kNew);
  EXPECT_EQ(inode_of(shared), before);
  ASSERT_EQ(::stat(shared.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(temporaries_under(tree.root()), std::vector<std::string>{});
}

TEST(SaveFileTest, ExtendedAttributesAreKept) {
  TempTree tree;
  std::string path = tree.file("tagged.pdf", kOld);
  const std::string value = "kept";
  if (::setxattr(path.c_str(), "user.korvel", value.data(), value.size(), 0) != 0)
    GTEST_SKIP() << "this file system takes no user attributes";
  ASSERT_TRUE(fw::save_file(path, bytes_of(kNew)));
  char got[16] = {};
  ssize_t n = ::getxattr(path.c_str(), "user.korvel", got, sizeof got);
  ASSERT_EQ(n, static_cast<ssize_t>(value.size()));
  EXPECT_EQ(std::string(got, static_cast<size_t>(n)), value);
  EXPECT_EQ(read_text(path), kNew);
}

TEST(SaveFileTest, SavesFromAnOpenFile) {
  TempTree tree;
  // Larger than one piece of any buffer on the way, and not a multiple of a page.
  std::string content(9 * 1024 * 1024 + 123, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 >> 7);
  std::string source = tree.file("source.bin", content);
  int fd = ::open(source.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Read from the start whatever the descriptor's position.
  ASSERT_EQ(::lseek(fd, 1000, SEEK_SET), 1000);
  ASSERT_TRUE(fw::save_file_from_fd(tree.path("copy.pdf"), fd));
  ::close(fd);
  EXPECT_EQ(read_text(tree.path("copy.pdf")), content);

  // A pipe has no whole content to save: refused, the old file kept.
  std::string kept = tree.file("kept.pdf", kOld);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  auto from_pipe = fw::save_file_from_fd(kept, pipe_ends[0]);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  ASSERT_FALSE(from_pipe);
  EXPECT_EQ(from_pipe.error(), "failed to write file " + kept + ": its bytes do not come from a file");
  EXPECT_EQ(read_text(kept), kOld);
}

// The program's end during a large save: the file holds either its old or
// its whole new content, no temporary file stays, and later saves are
// refused. Runs in a child: the end is for the whole process.
struct EndCase {
  const char* name;
  int wait_ms;
};

class SaveAtTheEndTest : public testing::TestWithParam<EndCase> {};

TEST_P(SaveAtTheEndTest, LeavesOldOrWholeNewContent) {
  const auto& c = GetParam();
  TempTree tree;
  const std::string path = tree.file("big.pdf", kOld);
  const fw::Bytes big(64u << 20, 'b');
  EXPECT_EXIT(
      {
        bool saved = false;
        std::thread writer([&] { saved = static_cast<bool>(fw::save_file(path, big)); });
        // The end comes while the save is under way: once its temporary file
        // is there (or, on a fast disk, once it is already done).
        while (temporaries_under(tree.root()).empty() && fs::file_size(path) != big.size())
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        fw::finish_saves(std::chrono::milliseconds(c.wait_ms));
        auto late = fw::save_file(tree.path("late.pdf"), bytes_of(kNew));
        bool refused = !late && late.error().find("the program is closing") != std::string::npos;
        writer.join();
        auto size = fs::file_size(path);
        // A save under way ends whole when the end waits for it; cut short,
        // it leaves the old content.
        bool whole = saved ? size == big.size() : c.wait_ms == 0 && size == kOld.size();
        bool clean = temporaries_under(tree.root()).empty() && !fs::exists(tree.path("late.pdf"));
        std::fprintf(stderr, "refused=%d whole=%d clean=%d size=%zu\n", refused, whole, clean,
                     static_cast<size_t>(size));
        std::_Exit(refused && whole && clean ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Waits, SaveAtTheEndTest,
                         testing::Values(EndCase{"NoWait", 0}, EndCase{"LongWait", 60000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder's entry a process has open for writing, other than the target:
// a temporary file of a save in flight (named, or unnamed as "#123 (deleted)").
bool writes_a_temporary(pid_t pid, const std::string& folder, const std::string& target) {
  std::error_code ec;
  for (auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    auto name = fs::read_symlink(fd.path(), ec);
    if (ec) continue;
    if (name.parent_path() == folder && name != target) return true;
  }
  return false;
}

// A kill in the middle of a save: the file holds its old or its whole new
// content, and nothing else is left in its folder.
TEST(SaveFileTest, AKillDuringASaveLeavesTheFileWholeAndNothingElse) {
  TempTree tree;
  const std::string folder = *fw::resolve_links(tree.root());
  const std::string path = folder + "/big.pdf";
  tree.file("big.pdf", kOld);
  constexpr std::size_t kNewSize = 96u << 20;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const fw::Bytes big(kNewSize, 'b');
    // Saves again and again, so the kill finds one in flight.
    for (;;) (void)fw::save_file(path, big);
  }
  bool caught = false;
  for (int i = 0; i < 200000 && !caught; ++i) {
    caught = writes_a_temporary(child, folder, path);
    if (!caught) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(caught) << "no save was seen in flight";
  const auto size = fs::file_size(path);
  EXPECT_TRUE(size == kOld.size() || size == kNewSize) << size;
  if (size == kOld.size()) EXPECT_EQ(read_text(path), kOld);
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"big.pdf"});
}

// ---- following links ----

struct LinkCase {
  const char* name;
  std::function<void(const TempTree&)> setup;
  const char* path;      // under the tree
  const char* resolved;  // under the tree; null: none
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class ResolveLinksTest : public testing::TestWithParam<LinkCase> {};

TEST_P(ResolveLinksTest, FollowsLinksAsTheKernelWould) {
  const auto& c = GetParam();
  TempTree tree;
  // The tree's own folder may sit behind a link (a /tmp that is one).
  const std::string root = *fw::resolve_links(tree.root());
  c.setup(tree);
  auto got = fw::resolve_links(tree.root() + "/" + c.path);
  if (!c.resolved) {
    EXPECT_FALSE(got.has_value());
    return;
  }
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, root + "/" + c.resolved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveLinksTest,
    testing::Values(
        LinkCase{"PlainFile", [](const TempTree& t) { t.file("a/b.pdf"); }, "a/b.pdf", "a/b.pdf"},
        LinkCase{"MissingTailKeptAsWritten", [](const TempTree&) {}, "x/./y.pdf", "x/y.pdf"},
        LinkCase{"FolderLinkWithDotDot",
                 [](const TempTree& t) {
                   t.folder("deep/inner");
                   fs::create_symlink("deep/inner", t.path("in"));
                   fs::create_symlink("../other", t.path("deep/inner/up"));
                 },
                 "in/up/f.pdf", "deep/other/f.pdf"},
        LinkCase{"DanglingFinalLink",
                 [](const TempTree& t) { fs::create_symlink("gone.pdf", t.path("l.pdf")); }, "l.pdf",
                 "gone.pdf"},
        LinkCase{"AbsoluteLink",
                 [](const TempTree& t) {
                   t.folder("target");
                   fs::create_symlink(t.path("target"), t.path("abs"));
                 },
                 "abs/f.pdf", "target/f.pdf"},
        LinkCase{"LoopHasNone",
                 [](const TempTree& t) {
                   fs::create_symlink("b", t.path("a"));
                   fs::create_symlink("a", t.path("b"));
                 },
                 "a/f.pdf", nullptr},
        LinkCase{"DotDotInTheTextHasNone", [](const TempTree&) {}, "x/../y.pdf", nullptr}),
    host_test::CaseName());

}  // namespace
