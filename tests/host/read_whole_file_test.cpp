// Reading a whole file: what is answered is the file as it was opened, or an
// error; never a shorter or longer file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "framework/services/read_whole_file.hpp"
#include "tests/host/temp_tree.hpp"

namespace {

using host_test::TempTree;

struct SizeChange {
  const char* name;
  std::size_t size_when_opened;
  std::size_t size_when_read;
  // The error is the expected text after "failed to read file <path>: ".
  const char* error;  // null: read whole
};

void PrintTo(const SizeChange& c, std::ostream* out) { *out << c.name; }

class ReadWholeFileTest : public testing::TestWithParam<SizeChange> {};

TEST_P(ReadWholeFileTest, AnswersTheSizeItOpenedWithOrAnError) {
  const auto& c = GetParam();
  TempTree tree;
  std::string bytes(c.size_when_opened, '\0');
  // Multiplying the index by 31 gives bytes that vary along the file, so a missing or misplaced
  // piece changes the content.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31);
  const std::string path = tree.file("doc.pdf", bytes);
  fw::OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  ASSERT_EQ(::fstat(fd.get(), &st), 0);
  // Another program cuts the file short or adds to it after it was opened.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(c.size_when_read)), 0);

  // The size passed is the one fstat saw before the truncate, which models a read that starts
  // after the file has changed.
  auto read = fw::read_to_end(fd.get(), path, static_cast<std::uint64_t>(st.st_size));
  if (!c.error) {
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(std::string(read.value().begin(), read.value().end()), bytes);
    return;
  }
  ASSERT_FALSE(read);
  // The Grown case reports "more read" rather than a count, because reading stops once the opened
  // size is passed.
  EXPECT_EQ(read.error(), "failed to read file " + path + ": " + c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadWholeFileTest,
    testing::Values(SizeChange{"Unchanged", 300000, 300000, nullptr},
                    SizeChange{"CutShort", 300000, 70000,
                               "it changed size while it was read (300000 bytes when opened, 70000 read)"},
                    SizeChange{"CutToNothing", 4096, 0,
                               "it changed size while it was read (4096 bytes when opened, 0 read)"},
                    SizeChange{"Grown", 4096, 9000,
                               "it changed size while it was read (4096 bytes when opened, more read)"}),
    [](const auto& info) { return std::string(info.param.name); });

// 100 << 30 is 100 GiB, above the 4 GiB limit, so the read must fail on the declared size alone.
// The error is the same whether it comes from read_to_end or from read_answer.
TEST(ReadWholeFile, RefusesAFileLargerThanTheLargestFileBeforeReservingIt) {
  TempTree tree;
  const std::string path = tree.file("huge.pdf");
  // Sparse: 100 GB that take no room on disk.
  ASSERT_EQ(::truncate(path.c_str(), off_t{100} << 30), 0);
  fw::OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  auto read = fw::read_to_end(fd.get(), path, std::uint64_t{100} << 30);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "failed to read file " + path + ": it is larger than 4 GiB, the largest file the program handles");
  auto answer = fw::read_answer(path, false);
  EXPECT_EQ(answer.kind, fw::Answer::Kind::Error);
  EXPECT_EQ(answer.text, read.error());
}

TEST(ReadWholeFile, KernelFilesOfSizeZeroAreReadToTheEnd) {
  // /proc files report size zero yet have content, so reading must go on past the declared size to
  // the end. The test process's own map holds a "[stack]" line.
  auto answer = fw::read_answer("/proc/self/maps", false);
  ASSERT_EQ(answer.kind, fw::Answer::Kind::Bytes) << answer.text;
  EXPECT_NE(std::string(answer.bytes.begin(), answer.bytes.end()).find("[stack]"), std::string::npos);
}

}  // namespace
