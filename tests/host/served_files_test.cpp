/*
 * Tests reading a byte range from an already opened file whose size was noted when it was opened,
 * and the registry that keeps such files per window. The reader should refuse ranges outside the
 * noted size and fail once the file on disk no longer has that size. The registry should hand out
 * ids that only the window that kept them can find or close, cap how many each window holds, and
 * give idle places up.
 */
#include "framework/core/served_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/host/temp_tree.hpp"

namespace {

using fw::ServedFiles;
using namespace std::chrono_literals;

std::string text(const fw::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(ServedRange, ReadsWhatIsAskedWithinTheFileAsItWasOpened) {
  host_test::TempTree tree;
  const std::string path = tree.file("ten.bin", "0123456789");
  fw::OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct Case {
    std::uint64_t begin, end;
    const char* bytes;  // nullptr: refused
  };
  // Ranges are half-open, so {4, 10} yields the six bytes "456789"; {10, 10} is empty and refused,
  // {0, 11} runs past the noted size of 10, and {5, 4} runs backwards.
  const Case cases[] = {
      {0, 10, "0123456789"}, {0, 4, "0123"}, {4, 10, "456789"}, {9, 10, "9"},
      {0, 11, nullptr},      {10, 10, nullptr}, {5, 4, nullptr},  {12, 20, nullptr},
  };
  for (const auto& c : cases) {
    auto read = fw::read_served_range(fd.get(), 10, c.begin, c.end);
    SCOPED_TRACE(std::to_string(c.begin) + "-" + std::to_string(c.end));
    if (!c.bytes) {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), "the range is not within the file");
    } else {
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(text(read.value()), c.bytes);
    }
  }
  // A range longer than kLargestServedRange is refused even though it lies within the size passed
  // in.
  EXPECT_FALSE(fw::read_served_range(fd.get(), fw::kLargestServedRange + 1, 0, fw::kLargestServedRange + 1));
}

TEST(ServedRange, AFileCutShortOrGrownWhileItIsReadIsAnError) {
  host_test::TempTree tree;
  const std::string path = tree.file("ten.bin", "0123456789");
  fw::OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fw::read_served_range(fd.get(), 10, 0, 5));
  // Truncating by path shrinks the same file the open descriptor refers to, so the noted size of
  // 10 no longer matches what is on disk.
  ASSERT_EQ(::truncate(path.c_str(), 7), 0);
  auto shorter = fw::read_served_range(fd.get(), 10, 5, 10);
  ASSERT_FALSE(shorter);
  EXPECT_EQ(shorter.error(), "the file changed size while it was read");
  // Rewriting through the ofstream truncates and refills the same file, so the descriptor now sees
  // 13 bytes while 10 are still expected.
  tree.file("ten.bin", "0123456789abc");
  // A range before the end reads as it is; the last one sees the growth.
  EXPECT_TRUE(fw::read_served_range(fd.get(), 10, 0, 5));
  auto longer = fw::read_served_range(fd.get(), 10, 5, 10);
  ASSERT_FALSE(longer);
  EXPECT_EQ(longer.error(), "the file changed size while it was read");
}

TEST(ServedFiles, AreEachWindowsOwnUntilClosedAndFewAtOnce) {
  ServedFiles files;
  const auto now = ServedFiles::Clock::now();
  auto fd = std::make_shared<const fw::OwnedFd>(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  auto kept = files.keep("main", {fd, 5}, now);
  ASSERT_TRUE(kept) << kept.error();
  auto found = files.find("main", kept.value(), now);
  ASSERT_TRUE(found);
  EXPECT_EQ(found.value().size, 5u);
  EXPECT_EQ(found.value().fd, fd);
  EXPECT_FALSE(files.find("other", kept.value(), now));
  files.close("other", kept.value());
  EXPECT_TRUE(files.find("main", kept.value(), now));
  files.close("main", kept.value());
  EXPECT_FALSE(files.find("main", kept.value(), now));

  // Filling "main" to kOpenLimit makes its next keep fail, while "other" keeps its own separate
  // count.
  for (std::size_t i = 0; i < ServedFiles::kOpenLimit; ++i) ASSERT_TRUE(files.keep("main", {fd, 1}, now));
  auto refused = files.keep("main", {fd, 1}, now + 1s);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "too many answers are open in this window");
  EXPECT_TRUE(files.keep("other", {fd, 1}, now + 1s));
  // Unread past the limit, they give their places up.
  EXPECT_TRUE(files.keep("main", {fd, 1}, now + ServedFiles::kIdleLimit + 1s));
  EXPECT_EQ(files.open_count("main"), 1u);
}

}  // namespace
