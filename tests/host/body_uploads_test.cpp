/*
 * Tests BodyUploads, which assembles a page's upload from pieces per (window, name) and hands it
 * over as a sealed file descriptor. piece() checks the offset and opens a writer, add() appends
 * bytes, done() finishes that piece, and take() removes the upload and returns its descriptor. The
 * parameterized test replays Step lists against one fresh BodyUploads with a single fixed time.
 * Two further tests cover a writer outliving its upload, and the per-window open limit with idle
 * expiry.
 */
#include "framework/core/body_uploads.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/host/case_name.hpp"

namespace {

using fw::BodyUploads;
using namespace std::chrono_literals;

// One step of a page's uploads: a piece (added whole and finished, or given
// up half-way as a failed read does) or the call that takes an upload.
struct Step {
  // HalfPiece adds its bytes but never calls done(), so its writer is destroyed unfinished at the
  // end of its loop iteration.
  enum Kind { Piece, HalfPiece, Take } kind;
  std::string window;
  std::string id;
  // Must equal the byte count received so far: 0 first, then 3 after "abc".
  std::uint64_t offset = 0;  // Piece
  std::string bytes;         // Piece: what it brings; Take: the whole upload expected
  std::string refusal;       // part of the error text, or "" for a step that works
};

struct UploadCase {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const UploadCase& c, std::ostream* out) { *out << c.name; }

// Uses pread from offset 0, so it neither depends on nor moves the descriptor's file position; it
// stops at end of file or on an error.
std::string contents(int fd) {
  std::string out;
  char buffer[256];
  for (off_t at = 0;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

std::span<const std::uint8_t> as_bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class Uploads : public ::testing::TestWithParam<UploadCase> {};

TEST_P(Uploads, KeepPiecesInOrderPerWindowAndHandThemOverSealed) {
  BodyUploads uploads;
  // Every step uses this same time point, so idle expiry never fires in the sequence cases.
  const auto now = BodyUploads::Clock::now();
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    if (step.kind == Step::Take) {
      auto taken = uploads.take(step.window, step.id);
      if (!step.refusal.empty()) {
        ASSERT_FALSE(taken);
        EXPECT_NE(taken.error().find(step.refusal), std::string::npos) << taken.error();
        continue;
      }
      ASSERT_TRUE(taken) << taken.error();
      EXPECT_EQ(contents(taken.value().get()), step.bytes);
      // Sealed: no one can change the bytes once the call has them.
      const int seals = ::fcntl(taken.value().get(), F_GET_SEALS);
      // The mask ignores any other seal bits; all three of these must be present.
      EXPECT_EQ(seals & (F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW), F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW);
      // A real write is tried as well, to show the seal takes effect and is not just reported.
      EXPECT_LT(::write(taken.value().get(), "x", 1), 0);
      continue;
    }
    auto piece = uploads.piece(step.window, step.id, step.offset, now);
    if (!step.refusal.empty()) {
      ASSERT_FALSE(piece);
      EXPECT_NE(piece.error().find(step.refusal), std::string::npos) << piece.error();
      continue;
    }
    ASSERT_TRUE(piece) << piece.error();
    ASSERT_TRUE(piece.value().add(as_bytes(step.bytes)));
    // Only a finished piece lets the next piece, at the following offset, be accepted.
    if (step.kind == Step::Piece) piece.value().done();
  }
}

// Traced: "abc" at 0, "de" at 3 and an empty piece at 5 give "abcde". A piece at offset 4 after
// three bytes leaves a hole, is refused, and drops the whole upload, so later steps for that name
// see "no upload". A second open of a live name is refused without harming the first upload. Names
// of 1 to 64 characters are accepted.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Uploads,
    ::testing::Values(
        UploadCase{"pieces in order make the whole",
                   {{Step::Piece, "main", "a", 0, "abc", ""},
                    {Step::Piece, "main", "a", 3, "de", ""},
                    {Step::Piece, "main", "a", 5, "", ""},
                    {Step::Take, "main", "a", 0, "abcde", ""},
                    // Taken once: the call owns it now.
                    {Step::Take, "main", "a", 0, "", "no upload of that name"}}},
        UploadCase{"an empty upload",
                   {{Step::Piece, "main", "a", 0, "", ""}, {Step::Take, "main", "a", 0, "", ""}}},
        UploadCase{"uploads are the window's own",
                   {{Step::Piece, "main", "a", 0, "main's", ""},
                    {Step::Piece, "other", "a", 0, "other's", ""},
                    {Step::Piece, "other", "a", 7, "!", ""},
                    {Step::Take, "main", "a", 0, "main's", ""},
                    {Step::Take, "main", "a", 0, "", "no upload of that name"},
                    {Step::Take, "other", "a", 0, "other's!", ""}}},
        UploadCase{"a piece that leaves a hole drops the upload",
                   {{Step::Piece, "main", "a", 0, "abc", ""},
                    {Step::Piece, "main", "a", 4, "e", "does not follow"},
                    {Step::Take, "main", "a", 0, "", "no upload of that name"}}},
        UploadCase{"a piece that overlaps drops the upload",
                   {{Step::Piece, "main", "a", 0, "abc", ""},
                    {Step::Piece, "main", "a", 2, "c", "does not follow"},
                    {Step::Piece, "main", "a", 3, "d", "no upload of that name"}}},
        UploadCase{"a piece while another is still coming drops the upload",
                   {{Step::Piece, "main", "a", 0, "ab", ""},
                    {Step::HalfPiece, "main", "a", 2, "c", ""},
                    {Step::Piece, "main", "a", 3, "d", "no upload of that name"}}},
        UploadCase{"a piece given up drops the upload",
                   {{Step::HalfPiece, "main", "a", 0, "abc", ""},
                    {Step::Take, "main", "a", 0, "", "no upload of that name"},
                    // The name is free again.
                    {Step::Piece, "main", "a", 0, "x", ""},
                    {Step::Take, "main", "a", 0, "x", ""}}},
        UploadCase{"a piece for no open upload",
                   {{Step::Piece, "main", "a", 8, "abc", "no upload of that name"}}},
        UploadCase{"a name opened twice",
                   {{Step::Piece, "main", "a", 0, "abc", ""},
                    {Step::Piece, "main", "a", 0, "xyz", "open already"},
                    {Step::Take, "main", "a", 0, "abc", ""}}},
        UploadCase{"names empty or too long",
                   {{Step::Piece, "main", "", 0, "abc", "missing or too long"},
                    {Step::Piece, "main", std::string(65, 'n'), 0, "abc", "missing or too long"},
                    {Step::Piece, "main", std::string(64, 'n'), 0, "abc", ""}}}),
    host_test::CaseName());

// The first writer is moved out and kept alive while a new upload of the same name is made. Its
// later add() must fail, and its destruction without done() must not drop the new upload.
TEST(Uploads, APieceGivenUpAfterItsUploadWasTakenLeavesANewUploadOfThatNameAlone) {
  BodyUploads uploads;
  const auto now = BodyUploads::Clock::now();
  auto first = uploads.piece("main", "a", 0, now);
  ASSERT_TRUE(first);
  // take() fails while the only piece is unfinished; the next piece at offset 0 is then accepted,
  // so the old upload no longer holds the name.
  EXPECT_FALSE(uploads.take("main", "a"));  // its last piece had not come
  {
    auto late = std::move(first).value();
    auto second = uploads.piece("main", "a", 0, now);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second.value().add(as_bytes("new")));
    second.value().done();
    EXPECT_FALSE(late.add(as_bytes("old")));
  }
  auto taken = uploads.take("main", "a");
  ASSERT_TRUE(taken) << taken.error();
  EXPECT_EQ(contents(taken.value().get()), "new");
}

// Fills kOpenLimit finished uploads at start; one more at start + 1s is refused with "too many
// uploads".
TEST(Uploads, AWindowHasFewOpenAndAbandonedOnesGiveTheirPlaceUp) {
  BodyUploads uploads;
  const auto start = BodyUploads::Clock::now();
  for (std::size_t i = 0; i < BodyUploads::kOpenLimit; ++i) {
    auto piece = uploads.piece("main", "u" + std::to_string(i), 0, start);
    ASSERT_TRUE(piece) << piece.error();
    ASSERT_TRUE(piece.value().add(as_bytes("x")));
    piece.value().done();
  }
  auto refused = uploads.piece("main", "late", 0, start + 1s);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("too many uploads"), std::string::npos);
  // Another window is not held up by this one's.
  EXPECT_TRUE(uploads.piece("other", "x", 0, start + 1s));
  // One that still gets pieces keeps its place; the others, idle, go.
  auto going_on = uploads.piece("main", "u0", 1, start + BodyUploads::kIdleLimit);
  ASSERT_TRUE(going_on) << going_on.error();
  going_on.value().done();
  auto late = uploads.piece("main", "late", 0, start + BodyUploads::kIdleLimit + 1s);
  ASSERT_TRUE(late) << late.error();
  late.value().done();
  EXPECT_EQ(uploads.open_count("main"), 2u);
  EXPECT_TRUE(uploads.take("main", "u0"));
  EXPECT_FALSE(uploads.take("main", "u1"));
}

}  // namespace
