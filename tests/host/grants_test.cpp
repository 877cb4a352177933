// Grant checks and scopes: window-label globs, the command grants, the fs
// path scope, the opener address scope and the folders behind the scope's
// variables.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "config/folders.hpp"
#include "config/grants.hpp"
#include "framework/core/acl.hpp"
#include "framework/core/glob.hpp"
#include "framework/core/path_scope.hpp"
#include "framework/core/url_scope.hpp"
#include "tests/host/case_name.hpp"
#include "tests/host/temp_tree.hpp"

namespace korvel {
namespace {

// pattern is a glob over a whole window label; matches is the expected result.
struct MatchCase {
  const char* pattern;
  const char* text;
  bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.pattern << " on " << c.text; }

class GlobTest : public testing::TestWithParam<MatchCase> {};

TEST_P(GlobTest, MatchesWholeLabel) {
  const auto& c = GetParam();
  // The glob must match the whole text, not a part of it.
  EXPECT_EQ(fw::glob_match(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

// "!" and "^" both negate a bracket set, and a "]" first in a set is taken literally. An unclosed
// "[" matches itself. "*main" on "xmainmain" must keep trying after the first "main", and the
// empty pattern matches only the empty text.
INSTANTIATE_TEST_SUITE_P(
    Labels, GlobTest,
    testing::Values(MatchCase{"main", "main", true}, MatchCase{"main", "Main", false},
                    MatchCase{"main", "main2", false}, MatchCase{"main", "mai", false},
                    MatchCase{"*", "splashscreen", true}, MatchCase{"*", "", true},
                    MatchCase{"m?in", "main", true}, MatchCase{"m?in", "min", false},
                    MatchCase{"[ms]ain", "sain", true}, MatchCase{"[!m]ain", "main", false},
                    MatchCase{"[^m]ain", "rain", true}, MatchCase{"w-[0-9]", "w-7", true},
                    MatchCase{"w-[0-9]", "w-x", false}, MatchCase{"[]]", "]", true},
                    MatchCase{"[", "[", true}, MatchCase{"a*b*c", "axxbyyc", true},
                    MatchCase{"a*b*c", "axxbyy", false}, MatchCase{"*main", "xmainmain", true},
                    MatchCase{"", "", true}, MatchCase{"", "main", false}),
    host_test::CaseName());

TEST(WildcardTest, OnlyStarIsSpecial) {
  // Only "*" is special here; "?" and brackets must match themselves.
  EXPECT_TRUE(fw::wildcard_match("https://*", "https://a.b/c?d=[1]"));
  EXPECT_FALSE(fw::wildcard_match("a?c", "abc"));
  EXPECT_TRUE(fw::wildcard_match("a?c", "a?c"));
  EXPECT_FALSE(fw::wildcard_match("[ab]", "a"));
}

TEST(CommandAclTest, RefusalText) {
  EXPECT_EQ(fw::acl_refusal_text("plugin:window|start_dragging"),
            "Command plugin:window|start_dragging not allowed by ACL");
}

TEST(CommandAclTest, EqualGrantsActAsOneAndPatternsAreGlobs) {
  // A duplicated grant behaves as one, and a window pattern such as "w-*" is a glob over the
  // label.
  fw::CommandAcl acl({{"plugin:a|x", {"main"}}, {"plugin:a|x", {"main"}}, {"plugin:b|y", {"w-*"}}});
  EXPECT_TRUE(acl.allowed("plugin:a|x", "main"));
  EXPECT_FALSE(acl.allowed("plugin:a|x", "other"));
  EXPECT_TRUE(acl.allowed("plugin:b|y", "w-2"));
  // A command with no grant is refused even in a window that other grants match.
  EXPECT_FALSE(acl.allowed("plugin:b|z", "w-2"));
}

struct GrantCase {
  const char* command_id;
  const char* window;
  bool allowed;
};

void PrintTo(const GrantCase& c, std::ostream* out) { *out << c.command_id << " in " << c.window; }

class ProgramGrantsTest : public testing::TestWithParam<GrantCase> {
 protected:
  // Built once and shared by every case.
  static const fw::CommandAcl& acl() {
    static const fw::CommandAcl acl = build_command_acl();
    return acl;
  }
};

TEST_P(ProgramGrantsTest, GrantsMainOnly) {
  const auto& c = GetParam();
  EXPECT_EQ(acl().allowed(c.command_id, c.window), c.allowed) << c.command_id << " @ " << c.window;
}

// The program's table allows the listed commands in "main" only. Commands that are absent, a
// differently cased command or window, and an id without the "plugin:" prefix are all refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramGrantsTest,
    testing::Values(
        GrantCase{"plugin:dialog|confirm", "main", true},
        GrantCase{"plugin:fs|read_file", "main", true},
        GrantCase{"plugin:fs|write_file", "main", true},
        GrantCase{"plugin:fs|read_text_file_lines_next", "main", true},
        GrantCase{"plugin:path|resolve_directory", "main", true},
        GrantCase{"plugin:opener|reveal_item_in_dir", "main", true},
        GrantCase{"plugin:window|start_dragging", "main", true},
        GrantCase{"plugin:window|internal_toggle_maximize", "main", true},
        GrantCase{"plugin:webview|internal_toggle_devtools", "main", true},
        GrantCase{"plugin:app|framework_version", "main", true},
        GrantCase{"plugin:event|emit_to", "main", true},
        GrantCase{"plugin:image|from_path", "main", true},
        GrantCase{"plugin:menu|set_as_windows_menu_for_nsapp", "main", true},
        GrantCase{"plugin:tray|set_temp_dir_path", "main", true},
        GrantCase{"plugin:resources|close", "main", true},
        // The splash page can call nothing, not even move its window.
        GrantCase{"plugin:window|start_dragging", "splashscreen", false},
        GrantCase{"plugin:dialog|message", "splashscreen", false},
        // Not in the table.
        GrantCase{"plugin:fs|remove", "main", false},
        GrantCase{"plugin:fs|rename", "main", false},
        GrantCase{"plugin:shell|execute", "main", false},
        GrantCase{"plugin:fs|Read_File", "main", false},
        GrantCase{"plugin:fs|read_file", "Main", false},
        GrantCase{"fs|read_file", "main", false}),
    host_test::CaseName());

// Folders as a user "u" would have them; TEMP holds a "*" to show that a
// folder's own text is no pattern.
fw::ScopeFolders sample_folders() {
  fw::ScopeFolders f;
  // These are sample values for a user "u" under home "/home/u".
  f.app_config = "/home/u/.config/com.korvel.papyrine";
  f.app_data = "/home/u/.local/share/com.korvel.papyrine";
  f.app_local_data = f.app_data;
  f.app_cache = "/home/u/.cache/com.korvel.papyrine";
  f.app_log = "/home/u/.local/state/com.korvel.papyrine/logs";
  // "/t*" is a literal folder name, used by PatternTest to show that a folder's text is not a
  // pattern.
  f.temp = "/t*";
  f.home = "/home/u";
  f.desktop = "/home/u/Desktop";
  f.document = "/home/u/Documents";
  // An empty folder stands for one that did not resolve.
  f.download = "";  // unresolved
  return f;
}

struct PathCase {
  const char* path;
  bool allowed;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.path; }

class ProgramPathScopeTest : public testing::TestWithParam<PathCase> {};

TEST_P(ProgramPathScopeTest, DenyWinsOverEverything) {
  // Built once from sample_folders, whose app_local_data makes the web view folder the one denied.
  static const fw::PathScope scope = build_fs_scope(sample_folders());
  EXPECT_EQ(scope.allowed(GetParam().path), GetParam().allowed) << GetParam().path;
}

#define WEBVIEW_DATA "/home/u/.local/share/com.korvel.papyrine/EBWebView"
// Any absolute path is allowed unless it is in or below the web view folder. "." and doubled
// slashes are normalised before the check, while a longer name ("EBWebViewX") or other case does
// not match. Any path with "..", a relative path or an empty one is refused.
INSTANTIATE_TEST_SUITE_P(
    Paths, ProgramPathScopeTest,
    testing::Values(PathCase{"/mnt/other/drive/a.pdf", true}, PathCase{"/", true},
                    PathCase{"/home/u/Documents/x.pdf", true},
                    PathCase{"/home/u/.local/share/com.korvel.papyrine", true},
                    PathCase{WEBVIEW_DATA, false}, PathCase{WEBVIEW_DATA "/", false},
                    PathCase{WEBVIEW_DATA "/Default/Cookies", false},
                    PathCase{WEBVIEW_DATA "/./Cookies", false},
                    PathCase{"/home/u//.local/share/com.korvel.papyrine//EBWebView/x", false},
                    PathCase{WEBVIEW_DATA "X/a", true},
                    PathCase{"/home/u/.local/share/com.korvel.papyrine/ebwebview/a", true},
                    // ".." is refused outright: it could step into the deny list.
                    PathCase{WEBVIEW_DATA "/../x", false}, PathCase{"/tmp/../etc/a", false},
                    PathCase{"relative/a.pdf", false}, PathCase{"", false}),
    host_test::CaseName());
#undef WEBVIEW_DATA

class PatternTest : public testing::TestWithParam<PathCase> {};

TEST_P(PatternTest, StarStaysInOneComponent) {
  // The first list allows, the second denies. Variables are filled from sample_folders.
  static const fw::PathScope scope({"$TEMP/*", "$DOCUMENT/**", "/srv/*.pdf", "/opt/**/x/*.log",
                                    "$DOWNLOAD/**", "$NOSUCH/**"},
                                   {"$DOCUMENT/private/**"}, sample_folders());
  EXPECT_EQ(scope.allowed(GetParam().path), GetParam().allowed) << GetParam().path;
}

// A "*" matches one whole component, possibly empty, as in "/srv/.pdf". "**" matches zero or more,
// so "/home/u/Documents" itself is allowed. The deny on private wins, and "Documentsx" is not
// under Documents.
INSTANTIATE_TEST_SUITE_P(
    Paths, PatternTest,
    testing::Values(PathCase{"/t*/a", true}, PathCase{"/t*/a/b", false}, PathCase{"/t*", false},
                    PathCase{"/tx/a", false},  // "*" in the folder's text is literal
                    PathCase{"/home/u/Documents", true}, PathCase{"/home/u/Documents/a/b/c", true},
                    PathCase{"/home/u/Documents/private", false},
                    PathCase{"/home/u/Documents/private/a", false},
                    PathCase{"/home/u/Documentsx", false}, PathCase{"/srv/a.pdf", true},
                    PathCase{"/srv/.pdf", true}, PathCase{"/srv/a/b.pdf", false},
                    PathCase{"/srv/a.pdf.txt", false}, PathCase{"/opt/x/a.log", true},
                    PathCase{"/opt/1/2/x/a.log", true}, PathCase{"/opt/1/x/2/a.log", false},
                    // Unresolved and unknown variables match nothing.
                    PathCase{"/Downloads/a", false}, PathCase{"/a", false}),
    host_test::CaseName());

struct UrlCase {
  const char* url;
  bool allowed;
};

void PrintTo(const UrlCase& c, std::ostream* out) { *out << c.url; }

class OpenerScopeTest : public testing::TestWithParam<UrlCase> {};

TEST_P(OpenerScopeTest, AdmitsMailTelephoneAndWeb) {
  // Built once and shared by every case.
  static const fw::UrlScope scope = build_opener_scope();
  EXPECT_EQ(scope.allowed(GetParam().url), GetParam().allowed) << GetParam().url;
}

// Web addresses may carry any query or bracket text. "https:/x" with one slash, a leading space,
// and the file, javascript and ftp schemes are refused.
INSTANTIATE_TEST_SUITE_P(
    Urls, OpenerScopeTest,
    testing::Values(UrlCase{"https://example.com/a?b=[1]#c", true}, UrlCase{"http://x", true},
                    UrlCase{"mailto:someone@example.com", true}, UrlCase{"tel:+15551234", true},
                    UrlCase{"https:/x", false}, UrlCase{"file:///etc/passwd", false},
                    UrlCase{"javascript:alert(1)", false}, UrlCase{"ftp://x", false},
                    UrlCase{" https://x", false}, UrlCase{"", false}),
    host_test::CaseName());

// ---- folders behind the variables ----

class FoldersTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place and creates the folder, which then serves as
    // XDG_CONFIG_HOME in the tests.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvel-folders-XXXXXX").string();
    config_ = ::mkdtemp(pattern.data());
  }
  // Removes the folder and anything a test wrote into it.
  void TearDown() override { std::filesystem::remove_all(config_); }

  // The map stands in for the process environment: names it lacks read as unset.
  fw::ScopeFolders resolve(std::map<std::string, std::string> env) {
    return resolve_scope_folders("com.korvel.papyrine",
                                 [&](const char* name) -> std::optional<std::string> {
                                   auto it = env.find(name);
                                   if (it == env.end()) return std::nullopt;
                                   return it->second;
                                 });
  }

  std::string config_;
};

TEST_F(FoldersTest, DefaultsUnderHome) {
  // The trailing slash on HOME is trimmed. A relative XDG_DATA_HOME is ignored, so the default
  // under HOME is used. TMPDIR is unset, giving /tmp.
  auto f = resolve({{"HOME", "/home/u/"}, {"XDG_DATA_HOME", "relative/data"}});
  EXPECT_EQ(f.home, "/home/u");
  EXPECT_EQ(f.app_config, "/home/u/.config/com.korvel.papyrine");
  EXPECT_EQ(f.app_data, "/home/u/.local/share/com.korvel.papyrine");  // relative value ignored
  EXPECT_EQ(f.app_local_data, f.app_data);
  EXPECT_EQ(f.app_cache, "/home/u/.cache/com.korvel.papyrine");
  EXPECT_EQ(f.app_log, "/home/u/.local/state/com.korvel.papyrine/logs");
  EXPECT_EQ(f.temp, "/tmp");
  EXPECT_EQ(f.desktop, "/home/u/Desktop");
  EXPECT_EQ(f.document, "/home/u/Documents");
  EXPECT_EQ(f.download, "/home/u/Downloads");
}

TEST_F(FoldersTest, XdgVariablesAndUserDirs) {
  // user-dirs.dirs in the config folder: the trailing slash is trimmed, $HOME is expanded, and the
  // relative download entry is ignored.
  std::ofstream(config_ + "/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\n"
         "XDG_DESKTOP_DIR=\"/data/desk/\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
         "XDG_DOWNLOAD_DIR=\"relative\"\n";
  auto f = resolve({{"HOME", "/home/u"},
                    {"XDG_CONFIG_HOME", config_},
                    {"XDG_CACHE_HOME", "/var/cache/u"},
                    {"XDG_STATE_HOME", "/st"},
                    {"TMPDIR", "/var/tmp/"}});
  EXPECT_EQ(f.app_config, config_ + "/com.korvel.papyrine");
  EXPECT_EQ(f.app_cache, "/var/cache/u/com.korvel.papyrine");
  EXPECT_EQ(f.app_log, "/st/com.korvel.papyrine/logs");
  // TMPDIR's trailing slash is trimmed too.
  EXPECT_EQ(f.temp, "/var/tmp");
  EXPECT_EQ(f.desktop, "/data/desk");
  EXPECT_EQ(f.document, "/home/u/Dokumente");
  EXPECT_EQ(f.download, "/home/u/Downloads");  // a relative entry is ignored
}

TEST_F(FoldersTest, ResolvedScopeDeniesTheWebViewFolder) {
  auto f = resolve({{"HOME", "/home/u"}});
  auto scope = build_fs_scope(f);
  // The denied folder is app_local_data plus EBWebView, as resolved from HOME.
  EXPECT_FALSE(scope.allowed(f.app_local_data + "/EBWebView/x"));
  EXPECT_TRUE(scope.allowed(f.document + "/x.pdf"));
}

// Links are followed for the scope: one into the web view's folder reads
// nothing through it, and a data folder behind a link is denied at its real
// place too.
TEST(LinkedPathScopeTest, DenyHoldsThroughLinks) {
  host_test::TempTree tree;
  tree.folder("real-share/com.korvel.papyrine/EBWebView");
  tree.file("real-share/com.korvel.papyrine/EBWebView/Cookies", "secret");
  // share is a link to real-share, and the program's data folder is named through that link.
  std::filesystem::create_symlink(tree.path("real-share"), tree.path("share"));
  // docs-link leads into the web view folder by way of the share link.
  std::filesystem::create_symlink(tree.path("share/com.korvel.papyrine/EBWebView"), tree.path("docs-link"));
  fw::ScopeFolders f = sample_folders();
  f.app_data = f.app_local_data = tree.path("share/com.korvel.papyrine");
  const fw::PathScope scope = build_fs_scope(f);
  EXPECT_FALSE(scope.allowed(tree.path("share/com.korvel.papyrine/EBWebView/Cookies")));
  // The same file named by its real path, not through the link, is denied as well.
  EXPECT_FALSE(scope.allowed(tree.path("real-share/com.korvel.papyrine/EBWebView/Cookies")));
  EXPECT_FALSE(scope.allowed(tree.path("docs-link/Cookies")));
  // The link itself resolves to the denied folder.
  EXPECT_FALSE(scope.allowed(tree.path("docs-link")));
  // Other files in the data folder stay allowed.
  EXPECT_TRUE(scope.allowed(tree.path("share/com.korvel.papyrine/notes.pdf")));
  // A loop of links names no file: refused.
  std::filesystem::create_symlink("loop-b", tree.path("loop-a"));
  std::filesystem::create_symlink("loop-a", tree.path("loop-b"));
  // Each link names the other, so resolving never ends, and the path is refused.
  EXPECT_FALSE(scope.allowed(tree.path("loop-a/x.pdf")));
}

}  // namespace
}  // namespace korvel
