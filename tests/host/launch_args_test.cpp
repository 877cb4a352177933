/*
 * Tests how command-line arguments become a LaunchArgs record, and how the files gathered at
 * launch are answered to a page call. The read helper fixes the working folder at "/home/u/docs",
 * so every relative name can be checked against a known whole path. The last test builds an Invoke
 * whose responder collects the answer texts, then drives answer_launch_files with it.
 */
#include "src/launch_args.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace korvel {
namespace {

using namespace std::string_literals;

// The vector is taken by value, so inserting the program name touches only this copy.
// read_launch_args skips it as argv[0] would be, and resolves relative names against
// "/home/u/docs".
LaunchArgs read(std::vector<const char*> args) {
  args.insert(args.begin(), "korvel-pdf-editor");
  return read_launch_args(static_cast<int>(args.size()), args.data(), "/home/u/docs");
}

using Files = std::vector<std::string>;

TEST(LaunchArgsTest, FilesBecomeWholePathsInOrder) {
  struct Case {
    std::vector<const char*> args;
    Files files;
  };
  const Case cases[] = {
      {{}, {}},
      {{"a.pdf"}, {"/home/u/docs/a.pdf"}},
      {{"./a.pdf", "/tmp/b.pdf", "sub/./c.pdf"}, {"/home/u/docs/a.pdf", "/tmp/b.pdf", "/home/u/docs/sub/c.pdf"}},
      // ".." may pass through a link: it stays as given.
      {{"../x.pdf"}, {"/home/u/docs/../x.pdf"}},
      {{"/tmp//two.pdf"}, {"/tmp/two.pdf"}},
      // After "--" a name that looks like an option is a file.
      {{"--", "--help", "-x.pdf"}, {"/home/u/docs/--help", "/home/u/docs/-x.pdf"}},
      // A lone "-" is a name; an empty argument is nothing.
      {{"-", ""}, {"/home/u/docs/-"}},
  };
  for (const auto& c : cases) {
    LaunchArgs args = read(c.args);
    // The message names the first argument so a failing case can be told apart. The empty case
    // prints "".
    EXPECT_EQ(args.files, c.files) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_FALSE(args.help);
    EXPECT_FALSE(args.unknown_option);
  }
}

TEST(LaunchArgsTest, Options) {
  EXPECT_TRUE(read({"--help"}).help);
  EXPECT_TRUE(read({"a.pdf", "-h"}).help);
  EXPECT_TRUE(read({"--automation"}).automation);
  EXPECT_FALSE(read({"a.pdf"}).automation);
  // Only the first unknown option is kept ("--open", not "--zoom"), and files after it are still
  // gathered.
  LaunchArgs unknown = read({"--open", "a.pdf", "--zoom"});
  EXPECT_EQ(unknown.unknown_option, std::optional<std::string>("--open"));
  EXPECT_EQ(unknown.files, Files{"/home/u/docs/a.pdf"});
}

TEST(LaunchArgsTest, NamesThatAreNotUtf8AreSetApart) {
  LaunchArgs args = read({"ok.pdf", "bad\xff.pdf"});
  EXPECT_EQ(args.files, Files{"/home/u/docs/ok.pdf"});
  EXPECT_EQ(args.names_not_utf8, Files{"bad\xff.pdf"});
}

TEST(LaunchFilesTest, HandedOverOnceToTheirCommandOnly) {
  LaunchFiles files({"/tmp/a \"quoted\".pdf", "/tmp/b.pdf"});
  std::vector<std::string> answers;
  auto call = [&](const std::string& command) {
    fw::Invoke invoke{command, "main", nlohmann::json::object(), {}, {},
                      fw::Responder([&answers](fw::Answer answer) { answers.push_back(answer.text); }), false, nullptr};
    return answer_launch_files(invoke, files);
  };
  // The s suffix keeps the trailing NUL in the string, so this 17-character command must not match
  // "get_launch_files".
  EXPECT_FALSE(call("get_launch_files\0"s));
  EXPECT_FALSE(call("get_file_metadata"));
  EXPECT_TRUE(answers.empty());
  // The first matching call answers both paths and the second answers "[]": the files are handed
  // over once. The answer is parsed before comparing, so the quotes in the first name must come
  // back correctly escaped.
  EXPECT_TRUE(call("get_launch_files"));
  EXPECT_TRUE(call("get_launch_files"));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(answers[0]), nlohmann::json({"/tmp/a \"quoted\".pdf", "/tmp/b.pdf"}));
  EXPECT_EQ(answers[1], "[]");
}

}  // namespace
}  // namespace korvel
