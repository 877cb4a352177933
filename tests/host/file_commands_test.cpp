// The program's file commands against trees made on disk by the tests.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/grants.hpp"
#include "src/dispatch_command.hpp"
#include "src/document_record.hpp"
#include "src/file_commands.hpp"
#include "src/pdf_folder_walk.hpp"
#include "tests/host/case_name.hpp"
#include "tests/host/quiet_env.hpp"
#include "tests/host/temp_tree.hpp"
#include "tests/host/unprivileged.hpp"

namespace korvel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using host_test::TempTree;

// Bytes of the given size, all "x", with the marker written at offset.
std::string bytes_with_marker(std::size_t size, std::optional<std::size_t> offset,
                              const std::string& marker = "/Encrypt") {
  // Starts as size copies of 'x'; every case keeps offset plus the marker's length within size, so
  // the marker overwrites bytes in place and the length stays size.
  std::string bytes(size, 'x');
  if (offset) bytes.replace(*offset, marker.size(), marker);
  return bytes;
}

// The program's own fs scope, its web view's data folder inside data_folder.
PathCheck program_scope(const std::string& data_folder = "/nonexistent/korvel-data") {
  // Only app_local_data is set. The default names a folder that does not exist, so this scope
  // denies nothing on the test's disk, and tests that want a real denied folder pass their own.
  fw::ScopeFolders folders;
  folders.app_local_data = data_folder;
  // The scope lives in a shared_ptr captured by value, so every copy of the returned PathCheck
  // shares one scope, and it outlives this function.
  auto scope = std::make_shared<const fw::PathScope>(build_fs_scope(folders));
  return [scope](const std::string& path) { return scope->allowed(path); };
}

// Shorthands for the two commands under the default scope.
std::vector<DocumentRecord> scan(const std::string& folder) { return scan_folder_for_pdfs(folder, program_scope()); }
std::vector<DocumentRecord> metadata(const std::vector<std::string>& paths) {
  return get_file_metadata(paths, program_scope());
}

using host_test::CancelledDialogs;
using host_test::QuietWindows;
using host_test::RunAtOnce;

// handled is what dispatch_command returned; answer stays empty if the responder was never called.
struct Call {
  bool handled;
  std::optional<fw::Answer> answer;
};

// Dispatches one call with the program's scope, its file work run at once.
Call call(const std::string& command, json args, PathCheck allowed = program_scope()) {
  // These are static, so one set serves every call in the process. RunAtOnce is passed below both
  // as the loop and as the workers, so queued file work runs inside dispatch_command and the
  // answer is there when it returns.
  static RunAtOnce loop;
  static QuietWindows windows;
  static CancelledDialogs dialogs;
  fw::AppContext context;
  context.path_allowed = std::move(allowed);
  fw::ServiceEnv env{context, windows, dialogs, loop, loop};
  // Held through a shared_ptr so the responder's copy of the lambda writes into the same slot this
  // function reads at the end.
  auto answer = std::make_shared<std::optional<fw::Answer>>();
  fw::Invoke invoke{command, "main", std::move(args), {}, {},
                    fw::Responder([answer](fw::Answer a) { *answer = std::move(a); }), false, nullptr};
  bool handled = dispatch_command(invoke, env);
  // If dispatch_command declined the command, the slot is still empty and answer comes back as
  // nullopt.
  return {handled, *answer};
}

// Sorted so that comparisons do not depend on the order in which the walk visits entries.
std::vector<std::string> names_of(const std::vector<DocumentRecord>& records) {
  std::vector<std::string> names;
  for (const auto& r : records) names.push_back(r.name);
  std::sort(names.begin(), names.end());
  return names;
}

// ---- the record ----

TEST(DocumentRecordTest, DescribesAFile) {
  TempTree tree;
  std::string p = tree.file("docs/report.pdf", std::string(1331, 'a'));
  // UTIME_OMIT leaves the access time as it is; only the modification time is set, to 1234567890 s
  // and 987654321 ns.
  timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 987654321}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);

  auto record = build_document_record(p);
  ASSERT_TRUE(record.has_value());
  // 1331 bytes / 1024 is about 1.30, shown as "1.3 KB". The date is in milliseconds: 1234567890 *
  // 1000 + 987654321 / 1000000 = 1234567890987. path is the parent folder. The file is all 'a', so
  // it is not locked.
  EXPECT_EQ(*record, (DocumentRecord{"report.pdf", "1.3 KB", "1234567890987",
                                     tree.path("docs"), p, false}));
}

TEST(DocumentRecordTest, TimeBefore1970ShowsZero) {
  TempTree tree;
  std::string p = tree.file("old.pdf");
  // The time is 100 s before the epoch, and a negative time is shown as "0".
  timespec times[2] = {{0, UTIME_OMIT}, {-100, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  EXPECT_EQ(build_document_record(p)->date, "0");
}

TEST(DocumentRecordTest, FolderGetsARecordThatIsNotLocked) {
  TempTree tree;
  // x.pdf is a folder here, inside a folder named Encrypt. Neither the name in the path nor the
  // folder's contents make it locked.
  std::string p = tree.folder("Encrypt/x.pdf");
  // The trailing slash does not stop the name from being found, and full_path keeps the text
  // exactly as given, slash included.
  auto record = build_document_record(p + "/");
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->name, "x.pdf");
  EXPECT_EQ(record->path, tree.path("Encrypt"));
  EXPECT_EQ(record->full_path, p + "/");
  EXPECT_FALSE(record->is_locked);
}

TEST(DocumentRecordTest, NoRecordWithoutMetadataOrName) {
  TempTree tree;
  // Each of these yields no record: a missing file, an empty path, the root (which has no last
  // name) and a path ending in "..".
  EXPECT_FALSE(build_document_record(tree.path("missing.pdf")).has_value());
  EXPECT_FALSE(build_document_record("").has_value());
  EXPECT_FALSE(build_document_record("/").has_value());
  EXPECT_FALSE(build_document_record(tree.root() + "/..").has_value());
  // A NUL inside the text must not describe the file named by its start.
  std::string p = tree.file("a.pdf");
  // The path is a real file followed by a NUL and more text; a lookup that stopped at the NUL
  // would describe a.pdf.
  EXPECT_FALSE(build_document_record(p + std::string(1, '\0') + "junk").has_value());
}

// offset is where "/Encrypt" is written into a file of size bytes (nullopt means no marker), and
// locked is the expected guess.
struct LockCase {
  const char* what;
  std::size_t size;
  std::optional<std::size_t> offset;
  bool locked;
};

// Names each case by its what text in gtest's output.
void PrintTo(const LockCase& c, std::ostream* out) { *out << c.what; }

class LockGuessTest : public testing::TestWithParam<LockCase> {};

TEST_P(LockGuessTest, SearchesFirstAndLastBlock) {
  TempTree tree;
  const auto& c = GetParam();
  std::string p = tree.file("f.pdf", bytes_with_marker(c.size, c.offset));
  EXPECT_EQ(build_document_record(p)->is_locked, c.locked) << c.what;
}

// The cases imply blocks of 8192 bytes from each end, and "/Encrypt" is 8 bytes. At 8184 the
// marker ends at byte 8192, inside the first block; at 8185 it ends at 8193 and is cut. With size
// 16377 the last block starts at 16377 - 8192 = 8185 and holds the whole marker; with 16378 it
// starts at 8186 and misses the first byte. At 40000, offset 20000 lies in neither block.
INSTANTIATE_TEST_SUITE_P(
    Offsets, LockGuessTest,
    testing::Values(LockCase{"short, no marker", 5000, std::nullopt, false},
                    LockCase{"short, marker inside", 5000, 2000, true},
                    LockCase{"short, marker at the end", 5000, 4992, true},
                    LockCase{"marker ends the first block", 20000, 8184, true},
                    LockCase{"marker crosses the first block", 20000, 8185, false},
                    LockCase{"crossing marker, last block reaches it", 16377, 8185, true},
                    LockCase{"crossing marker, last block misses it", 16378, 8185, false},
                    LockCase{"marker only in the middle", 40000, 20000, false},
                    LockCase{"marker at the very end", 40000, 39992, true},
                    LockCase{"exactly one block", 8192, 8184, true}),
    host_test::CaseName());

// The marker is a plain byte match: the lower-case "/encrypt" is not found, while
// "/EncryptMetadata" contains the exact bytes "/Encrypt" at its start.
TEST(LockGuessTest, MarkerIsCaseSensitiveAndMayStartALongerName) {
  TempTree tree;
  std::string lower = tree.file("l.pdf", bytes_with_marker(3000, 10, "/encrypt"));
  std::string longer = tree.file("m.pdf", bytes_with_marker(3000, 10, "/EncryptMetadata"));
  EXPECT_FALSE(build_document_record(lower)->is_locked);
  EXPECT_TRUE(build_document_record(longer)->is_locked);
}

TEST(LockGuessTest, PipeIsNotOpenedAndNotLocked) {
  TempTree tree;
  std::string p = tree.path("pipe.pdf");
  // A named pipe with no writer: opening it to read would wait for one.
  ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
  // Would block forever if the guess opened the pipe for a blocking read.
  auto record = build_document_record(p);
  // The record still comes from the pipe's metadata; only the lock guess is skipped.
  ASSERT_TRUE(record.has_value());
  EXPECT_FALSE(record->is_locked);
}

// ---- get_file_metadata ----

TEST(GetFileMetadataTest, KeepsOrderAndLeavesOutWhatCannotBeDescribed) {
  TempTree tree;
  std::string a = tree.file("a.txt", "hello");
  std::string b = tree.file("b.pdf", "%PDF /Encrypt");
  // b is asked for twice and a missing file sits between, so three records come back in the order
  // asked, and the duplicate is kept.
  auto records = metadata({b, tree.path("missing.pdf"), a, b});
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].full_path, b);
  // b's 13 bytes contain "/Encrypt", so it is locked.
  EXPECT_TRUE(records[0].is_locked);
  EXPECT_EQ(records[1].name, "a.txt");
  // "hello" is 5 bytes, shown in bytes with no unit scaling.
  EXPECT_EQ(records[1].size, "5 B");
  EXPECT_EQ(records[2], records[0]);
}

// The web view's own data folder is denied to the pages: neither command
// describes what is in it, named directly, through a link or found by a scan.
TEST(DeniedPathsTest, AreLeftOutOfRecordsAndScans) {
  TempTree tree;
  const std::string data = tree.folder("data");
  const std::string secret = tree.file("data/EBWebView/secret.pdf", "%PDF /Encrypt");
  const std::string open = tree.file("open/mine.pdf", "%PDF");
  // A link from an allowed folder to the denied folder, and on the next line a link to one file
  // inside it.
  std::filesystem::create_symlink(tree.path("data/EBWebView"), tree.path("open/into"));
  std::filesystem::create_symlink(secret, tree.path("open/alias.pdf"));
  // The data folder is the tree's own, so data/EBWebView below it is denied.
  const PathCheck scope = program_scope(data);

  // Of the four paths, only open is described: secret is named directly, through the folder link
  // and through the file link.
  auto described = get_file_metadata({secret, open, tree.path("open/into/secret.pdf"), tree.path("open/alias.pdf")}, scope);
  ASSERT_EQ(described.size(), 1u);
  EXPECT_EQ(described[0].full_path, open);
  // The scan does not go into the link to the folder; the link to the file
  // is a file it finds, and is left out.
  EXPECT_EQ(names_of(scan_folder_for_pdfs(tree.root(), scope)), std::vector<std::string>{"mine.pdf"});
  // Scanning the data folder itself yields nothing, since everything found is inside the denied
  // folder.
  EXPECT_EQ(scan_folder_for_pdfs(tree.path("data"), scope), std::vector<DocumentRecord>{});
  // A denied file given as the start of a scan is left out too.
  EXPECT_EQ(scan_folder_for_pdfs(secret, scope), std::vector<DocumentRecord>{});
  // With the data folder elsewhere the same files are described.
  EXPECT_EQ(get_file_metadata({secret}, program_scope()).size(), 1u);
}

// ---- scan_folder_for_pdfs and its walk ----

TEST(ScanFolderTest, FiltersByLowerCasedExtensionAndRegularFile) {
  TempTree tree;
  tree.file("X.PDF");
  tree.file("y.Pdf");
  tree.file("a.b.pdf");
  tree.file(".pdf");
  tree.file("notes.pdf.txt");
  // Old.pdf is a folder: it is dropped by the regular-file test, but the walk still enters it and
  // finds inner.pdf.
  tree.file("Old.pdf/inner.pdf");
  tree.file("deep/er/still/last.pdf");
  auto records = scan(tree.root());
  // X.PDF and y.Pdf pass once lower-cased, and a.b.pdf passes on its last extension. ".pdf" and
  // notes.pdf.txt are left out.
  EXPECT_EQ(names_of(records),
            (std::vector<std::string>{"X.PDF", "a.b.pdf", "inner.pdf", "last.pdf", "y.Pdf"}));
  // full_path is always the parent path joined to the name by one slash.
  for (const auto& r : records) EXPECT_EQ(r.full_path, r.path + "/" + r.name);
}

TEST(ScanFolderTest, JoinsWithoutDoublingTrailingSlash) {
  TempTree tree;
  std::string p = tree.file("sub/a.pdf");
  // The start ends in "/", yet full_path must come out as tree.root()/sub/a.pdf with no doubled
  // slash.
  auto records = scan(tree.root() + "/");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].full_path, p);
}

TEST(ScanFolderTest, BackslashIsPartOfALinuxName) {
  TempTree tree;
  // On Linux a backslash is an ordinary name byte, so it is kept in the name and not read as a
  // separator.
  tree.file("a\\b.pdf");
  auto records = scan(tree.root());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].full_path, tree.root() + "/a\\b.pdf");
}

TEST(ScanFolderTest, EmptyMissingAndFileStarts) {
  TempTree tree;
  tree.folder("empty");
  std::string pdf = tree.file("one.pdf", "x");
  tree.file("other.txt");
  // An empty folder, a missing path, an empty string and a non-PDF file each give an empty list
  // rather than an error.
  EXPECT_TRUE(scan(tree.path("empty")).empty());
  EXPECT_TRUE(scan(tree.path("missing")).empty());
  EXPECT_TRUE(scan("").empty());
  EXPECT_TRUE(scan(tree.path("other.txt")).empty());
  // A PDF file as the start yields a record for that file alone.
  auto records = scan(pdf);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].full_path, pdf);
}

TEST(ScanFolderTest, LinksInsideAreNotFollowedIntoButStartLinkIs) {
  TempTree tree;
  tree.file("outside/far.pdf");
  std::string near_pdf = tree.file("top/near.pdf");
  // A folder link inside the tree that leads outside it. The next line adds one that leads back to
  // top, which would loop forever if the walk followed it.
  fs::create_directory_symlink(tree.path("outside"), tree.path("top/to_outside"));
  fs::create_directory_symlink(tree.path("top"), tree.path("top/loop"));
  fs::create_symlink(near_pdf, tree.path("top/alias.pdf"));  // counts as what it points to
  fs::create_symlink(tree.path("outside"), tree.path("top/dir_link.pdf"));  // a folder: dropped
  // A link whose target does not exist: it is neither a file nor a folder, so it is dropped.
  fs::create_symlink(tree.path("nowhere.pdf"), tree.path("top/dangling.pdf"));

  EXPECT_EQ(names_of(scan(tree.path("top"))),
            (std::vector<std::string>{"alias.pdf", "near.pdf"}));

  // A link given as the start is followed.
  fs::create_directory_symlink(tree.path("top"), tree.path("start_link"));
  auto through_link = scan(tree.path("start_link"));
  EXPECT_EQ(names_of(through_link), (std::vector<std::string>{"alias.pdf", "near.pdf"}));
  // path keeps the link's spelling, not the folder it resolves to.
  for (const auto& r : through_link) EXPECT_EQ(r.path, tree.path("start_link"));
}

TEST(ScanFolderTest, DeepTreeBeyondTheOpenFoldersIsWalkedWhole) {
  TempTree tree;
  std::string relative;
  for (int level = 0; level < 150; ++level) relative += "d" + std::to_string(level) + "/";
  // 150 nested folders; the file holds the 8-byte "/Encrypt", so the record must also be locked,
  // which means the file was read at that depth.
  std::string deep = tree.file(relative + "deep.PDF", "/Encrypt");
  tree.file("d0/top.pdf");
  auto records = scan(tree.root());
  ASSERT_EQ(names_of(records), (std::vector<std::string>{"deep.PDF", "top.pdf"}));
  for (const auto& r : records) {
    if (r.name == "deep.PDF") {
      EXPECT_EQ(r.full_path, deep);
      EXPECT_TRUE(r.is_locked);
    }
  }
}

// Makes the folders of relative (names joined by "/") one name at a time, so
// that the whole path may pass PATH_MAX; answers the deepest folder, open.
int make_folders_at(int at, const std::vector<std::string>& names) {
  int fd = ::dup(at);
  for (const auto& name : names) {
    ::mkdirat(fd, name.c_str(), 0755);
    int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
  }
  return fd;
}

void write_at(int folder, const std::string& name, const std::string& bytes) {
  // Writes relative to an open folder, so the full path length never matters.
  int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

TEST(ScanFolderTest, PathsLongerThanPathMaxAreWalkedWhole) {
  TempTree tree;
  // 80 folders of 120-byte names: the deepest paths pass PATH_MAX twice over,
  // and the walk must give back and take again its folders' descriptors.
  std::vector<std::string> names;
  std::string text = tree.root();
  std::vector<std::string> expected_paths;
  int root = ::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(root, 0);
  for (int level = 0; level < 80; ++level) {
    // Each name is 116 copies of one letter, cycling a to z, plus a 4-digit number from 1000 +
    // level: 120 bytes.
    names.push_back(std::string(116, 'a' + level % 26) + std::to_string(1000 + level));
    text += "/" + names.back();
    // Files go at levels 10, 70 and 79. Each time the chain is rebuilt from root, and mkdirat
    // skips the folders that already exist.
    if (level == 10 || level == 70 || level == 79) {
      int folder = make_folders_at(root, names);
      ASSERT_GE(folder, 0) << level;
      // Level 70 gets "/Encrypt" (8 bytes, locked); the others get "plain" (5 bytes).
      write_at(folder, "level" + std::to_string(level) + ".pdf", level == 70 ? "/Encrypt" : "plain");
      ::close(folder);
      expected_paths.push_back(text + "/level" + std::to_string(level) + ".pdf");
    }
  }
  // Each level adds 121 bytes, so level 79's path is about 80 * 121 = 9680 bytes, more than twice
  // Linux's 4096.
  ASSERT_GT(expected_paths.back().size(), 2u * PATH_MAX);
  // A file beside the deep branch, reached after the walk comes back up.
  int side = make_folders_at(root, {names[0], names[1], "side"});
  write_at(side, "side.pdf", "plain");
  ::close(side);
  ::close(root);
  expected_paths.push_back(tree.root() + "/" + names[0] + "/" + names[1] + "/side/side.pdf");

  auto records = scan(tree.root());
  std::vector<std::string> found;
  for (const auto& r : records) {
    found.push_back(r.full_path);
    EXPECT_EQ(r.is_locked, r.name == "level70.pdf") << r.name;
    // Sizes follow the contents: 8 bytes for the "/Encrypt" file and 5 bytes for "plain".
    EXPECT_EQ(r.size, r.name == "level70.pdf" ? "8 B" : "5 B") << r.name;
  }
  std::sort(found.begin(), found.end());
  std::sort(expected_paths.begin(), expected_paths.end());
  EXPECT_EQ(found, expected_paths);
  // The standard library's removal stops at PATH_MAX; rm walks by descriptor.
  EXPECT_EQ(std::system(("rm -rf '" + tree.root() + "'/*").c_str()), 0);
}

TEST(ScanFolderTest, InvalidUtf8NameIsRepairedInTheRecordOnly) {
  TempTree tree;
  // 0xFF and 0xFE are not valid UTF-8.
  std::string raw = tree.file("bad\xFF\xFEname.pdf", "/Encrypt");
  auto records = scan(tree.root());
  ASSERT_EQ(records.size(), 1u);
  // Each invalid byte becomes the UTF-8 form of the replacement character U+FFFD (EF BF BD).
  EXPECT_EQ(records[0].name, "bad\xEF\xBF\xBD\xEF\xBF\xBDname.pdf");
  // The file itself was read under its real name.
  EXPECT_TRUE(records[0].is_locked);
  auto parsed = json::parse(document_records_json(records));
  // The JSON full_path carries the same repaired text.
  EXPECT_EQ(parsed[0]["full_path"], tree.root() + "/bad\xEF\xBF\xBD\xEF\xBF\xBDname.pdf");
}

TEST(WalkTreeTest, PreOrderWithEachFolderFollowedByItsOwnEntries) {
  TempTree tree;
  for (const char* p : {"a/1.pdf", "a/b/2.pdf", "a/b/c/3.txt", "d/4.pdf", "e.pdf", "a/f/5.pdf"})
    tree.file(p);
  tree.folder("g");
  std::vector<std::string> order;
  // The callback gets every entry, folders and files alike, the start included.
  walk_tree(tree.root(), [&](const WalkEntry& e) { order.push_back(e.path); });

  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), tree.root());
  std::vector<std::string> expected = {tree.root()};
  for (const char* p : {"a", "a/1.pdf", "a/b", "a/b/2.pdf", "a/b/c", "a/b/c/3.txt", "d",
                        "d/4.pdf", "e.pdf", "a/f", "a/f/5.pdf", "g"})
    expected.push_back(tree.path(p));
  auto sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  // Set equality: every file and folder is visited once, the empty folder g included.
  EXPECT_EQ(sorted, expected);
  // Everything below a folder comes right after it, before any other entry.
  for (std::size_t i = 0; i < order.size(); ++i) {
    // For each entry, j skips the run of entries directly after it that lie below it. After that
    // run, none may lie below it. For a file the prefix "name/" matches nothing.
    std::string prefix = order[i] + "/";
    std::size_t j = i + 1;
    while (j < order.size() && order[j].rfind(prefix, 0) == 0) ++j;
    for (std::size_t k = j; k < order.size(); ++k)
      EXPECT_NE(order[k].rfind(prefix, 0), 0u) << order[k] << " strays from " << order[i];
  }
}

// Runs the scan in a child without root's powers, so that a folder without
// access really cannot be read; answers the JSON text.
std::string scan_as_nobody(const std::string& folder) {
  // The records come back as JSON text; the caller parses it.
  return host_test::run_unprivileged(
      [&] { return document_records_json(scan(folder)); });
}

TEST(ScanFolderTest, FolderWithoutAccessIsSkipped) {
  TempTree tree;
  std::string open_pdf = tree.file("open/a.pdf");
  tree.file("closed/b.pdf");
  // No permission bits at all: the folder cannot be listed or entered.
  fs::permissions(tree.path("closed"), fs::perms::none);
  std::vector<DocumentRecord> records;
  std::string closed_alone;
  if (::geteuid() == 0) {
    // Root reads any folder; a child that gave up root cannot.
    fs::permissions(tree.root(), fs::perms::owner_all | fs::perms::others_read |
                                     fs::perms::others_exec);
    fs::permissions(tree.path("open"), fs::perms::owner_all | fs::perms::others_read |
                                          fs::perms::others_exec);
    fs::permissions(open_pdf, fs::perms::owner_all | fs::perms::others_read);
    auto parsed = json::parse(scan_as_nobody(tree.root()));
    for (const auto& r : parsed) {
      // Rebuilds each record from its JSON fields, in the order name, size, date, path, full_path,
      // is_locked.
      records.push_back({r["name"].get<std::string>(), r["size"].get<std::string>(),
                         r["date"].get<std::string>(), r["path"].get<std::string>(),
                         r["full_path"].get<std::string>(), r["is_locked"].get<bool>()});
    }
    closed_alone = scan_as_nobody(tree.path("closed"));
  } else {
    records = scan(tree.root());
    closed_alone = document_records_json(scan(tree.path("closed")));
  }
  EXPECT_EQ(names_of(records), std::vector<std::string>{"a.pdf"});
  // The closed folder as the start also yields an empty JSON list.
  EXPECT_EQ(closed_alone, "[]");
}

// ---- dispatch_command ----

TEST(DispatchCommandTest, AnswersGetFileMetadataWithJson) {
  TempTree tree;
  std::string p = tree.file("a.pdf", std::string(1024, 'z'));
  // The extra "x" key is ignored, and gone.pdf does not exist, so it is left out.
  auto result = call("get_file_metadata", {{"paths", {p, tree.path("gone.pdf")}}, {"x", 1}});
  ASSERT_TRUE(result.handled);
  ASSERT_TRUE(result.answer.has_value());
  EXPECT_EQ(result.answer->kind, fw::Answer::Kind::Json);
  auto parsed = json::parse(result.answer->text);
  ASSERT_EQ(parsed.size(), 1u);
  // 1024 bytes is exactly 1.0 KB.
  EXPECT_EQ(parsed[0]["size"], "1.0 KB");
  EXPECT_EQ(parsed[0]["full_path"], p);

  // An empty paths list is valid input and answers "[]".
  auto empty = call("get_file_metadata", {{"paths", json::array()}});
  EXPECT_EQ(empty.answer->text, "[]");
}

TEST(DispatchCommandTest, AnswersScanFolderWithJson) {
  TempTree tree;
  tree.file("s/a.pdf");
  // The argument key is camel-case folderPath; path in the answer is the file's parent folder, s.
  auto result = call("scan_folder_for_pdfs", {{"folderPath", tree.root()}});
  ASSERT_TRUE(result.handled);
  auto parsed = json::parse(result.answer->text);
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0]["path"], tree.path("s"));
  EXPECT_EQ(call("scan_folder_for_pdfs", {{"folderPath", tree.path("none")}}).answer->text, "[]");
}

// The commands' file work runs on the workers, never on the thread that
// delivers calls: the call is answered only once its job runs.
TEST(DispatchCommandTest, FileWorkRunsOnTheWorkers) {
  // Workers that store each job instead of running it, so the test can see what happens before and
  // after the job.
  struct Held : fw::Workers {
    std::vector<std::function<void()>> jobs;
    fw::Status run(std::function<void()> job) override {
      jobs.push_back(std::move(job));
      return fw::ok_status();
    }
  } held;
  RunAtOnce loop;
  QuietWindows windows;
  CancelledDialogs dialogs;
  fw::AppContext context;
  context.path_allowed = program_scope();
  // held goes in the workers slot, where call() passes the RunAtOnce loop.
  fw::ServiceEnv env{context, windows, dialogs, loop, held};
  TempTree tree;
  const std::string p = tree.file("a.pdf");
  for (auto [command, args] : {std::pair{"get_file_metadata", json{{"paths", {p}}}},
                               std::pair{"scan_folder_for_pdfs", json{{"folderPath", tree.root()}}}}) {
    held.jobs.clear();
    auto answer = std::make_shared<std::optional<fw::Answer>>();
    fw::Invoke invoke{command, "main", args, {}, {},
                      fw::Responder([answer](fw::Answer a) { *answer = std::move(a); }), false, nullptr};
    ASSERT_TRUE(dispatch_command(invoke, env));
    // Nothing is answered while the job waits.
    EXPECT_FALSE(answer->has_value()) << command;
    ASSERT_EQ(held.jobs.size(), 1u) << command;
    // Runs the queued job by hand on this thread, and its answer is sent.
    held.jobs.front()();
    ASSERT_TRUE(answer->has_value()) << command;
    // The tree holds only a.pdf, so the scan of the root and the metadata of p give the same JSON
    // text.
    EXPECT_EQ((*answer)->text, document_records_json(get_file_metadata({p}, program_scope()))) << command;
  }
  // Bad arguments are answered at once, with no work queued.
  held.jobs.clear();
  std::optional<fw::Answer> refused;
  // An object with no paths key.
  fw::Invoke bad{"get_file_metadata", "main", json::object(), {}, {},
                 fw::Responder([&refused](fw::Answer a) { refused = std::move(a); }), false, nullptr};
  ASSERT_TRUE(dispatch_command(bad, env));
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->kind, fw::Answer::Kind::Error);
  // The refusal came without queueing a job.
  EXPECT_TRUE(held.jobs.empty());
}

TEST(DispatchCommandTest, OtherNamesAreNotHandledNorAnswered) {
  // Names that differ in case or by a trailing space, another command, and the empty name. The
  // arguments would suit either command, so only the name decides.
  for (const char* name : {"Get_File_Metadata", "get_file_metadata ", "scan_folder_for_PDFs",
                           "plugin:fs|read_file", ""}) {
    auto result = call(name, {{"paths", json::array()}, {"folderPath", "/"}});
    EXPECT_FALSE(result.handled) << name;
    EXPECT_FALSE(result.answer.has_value()) << name;
  }
}

struct BadArgsCase {
  const char* command;
  json args;
  const char* text;  // whole text, or its start when ending in ": "
};

void PrintTo(const BadArgsCase& c, std::ostream* out) { *out << c.command << ' ' << c.args.dump(); }

class BadArgsTest : public testing::TestWithParam<BadArgsCase> {};

TEST_P(BadArgsTest, RejectsWithInvalidArgsText) {
  const auto& c = GetParam();
  auto result = call(c.command, c.args);
  ASSERT_TRUE(result.handled);
  ASSERT_TRUE(result.answer.has_value());
  EXPECT_EQ(result.answer->kind, fw::Answer::Kind::Error);
  std::string expected = c.text;
  // A case text ending in ": " checks only the start of the answer; the detail that follows it is
  // not fixed.
  if (expected.size() >= 2 && expected.compare(expected.size() - 2, 2, ": ") == 0) {
    EXPECT_EQ(result.answer->text.rfind(expected, 0), 0u) << result.answer->text;
    // Something must follow the prefix.
    EXPECT_GT(result.answer->text.size(), expected.size());
  } else {
    EXPECT_EQ(result.answer->text, expected);
  }
}

// Missing keys, including a wrong-case key, the snake-case folder_path and null arguments, give
// the full fixed text. A wrong type (a string, a list holding a number, null, a number, a list)
// gives only the prefix.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BadArgsTest,
    testing::Values(
        BadArgsCase{"get_file_metadata", json::object(),
                    "invalid args `paths` for command `get_file_metadata`: command "
                    "get_file_metadata missing required key paths"},
        BadArgsCase{"get_file_metadata", {{"Paths", json::array()}},
                    "invalid args `paths` for command `get_file_metadata`: command "
                    "get_file_metadata missing required key paths"},
        BadArgsCase{"scan_folder_for_pdfs", {{"folder_path", "/"}},
                    "invalid args `folderPath` for command `scan_folder_for_pdfs`: command "
                    "scan_folder_for_pdfs missing required key folderPath"},
        BadArgsCase{"scan_folder_for_pdfs", json(nullptr),
                    "invalid args `folderPath` for command `scan_folder_for_pdfs`: command "
                    "scan_folder_for_pdfs missing required key folderPath"},
        BadArgsCase{"get_file_metadata", {{"paths", "/tmp/a.pdf"}},
                    "invalid args `paths` for command `get_file_metadata`: "},
        BadArgsCase{"get_file_metadata", {{"paths", {"/tmp/a.pdf", 7}}},
                    "invalid args `paths` for command `get_file_metadata`: "},
        BadArgsCase{"get_file_metadata", {{"paths", nullptr}},
                    "invalid args `paths` for command `get_file_metadata`: "},
        BadArgsCase{"scan_folder_for_pdfs", {{"folderPath", 12}},
                    "invalid args `folderPath` for command `scan_folder_for_pdfs`: "},
        BadArgsCase{"scan_folder_for_pdfs", {{"folderPath", {"/tmp"}}},
                    "invalid args `folderPath` for command `scan_folder_for_pdfs`: "}),
    host_test::CaseName());

}  // namespace
}  // namespace korvel
