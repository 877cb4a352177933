// The texts of the file record: size, date, folder and name, Unicode
// repair, JSON writing and the scan's extension filter.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "src/date_text.hpp"
#include "src/document_record.hpp"
#include "src/folder_text.hpp"
#include "src/json_text.hpp"
#include "src/pdf_folder_walk.hpp"
#include "src/size_text.hpp"
#include "framework/core/utf8.hpp"
#include "tests/host/case_name.hpp"

namespace korvel {
namespace {

struct SizeCase {
  std::uint64_t bytes;
  const char* text;
};

// The byte count becomes the case's printed label.
void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.bytes; }

class SizeTextTest : public testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTest, WritesOneDecimalOfTheRightUnit) {
  EXPECT_EQ(size_text(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, SizeTextTest,
    testing::Values(SizeCase{0, "0 B"}, SizeCase{1023, "1023 B"}, SizeCase{1024, "1.0 KB"},
                    SizeCase{1280, "1.2 KB"},  // 1.25: tie goes to even
                    SizeCase{1331, "1.3 KB"}, SizeCase{1536, "1.5 KB"},
                    SizeCase{1792, "1.8 KB"},  // 1.75: tie goes to even
                    SizeCase{1048575, "1024.0 KB"}, SizeCase{1048576, "1.0 MB"},
                    SizeCase{5452595, "5.2 MB"}, SizeCase{1073741823, "1024.0 MB"},
                    SizeCase{1073741824, "1.0 GB"}, SizeCase{1ull << 41, "2048.0 GB"},
                    SizeCase{UINT64_MAX, "17179869184.0 GB"}),
    host_test::CaseName());

struct DateCase {
  timespec time;
  const char* text;
};

void PrintTo(const DateCase& c, std::ostream* out) { *out << c.time.tv_sec << ' ' << c.time.tv_nsec; }

class DateTextTest : public testing::TestWithParam<DateCase> {};

TEST_P(DateTextTest, WritesWholeMillisecondsSince1970) {
  EXPECT_EQ(date_text(GetParam().time), GetParam().text);
}

// Times before 1970 clamp to "0", including 1 ns before. Partial milliseconds are dropped, so
// 999999 ns is "0" and 1 s plus 999999 ns is "1000". The last case's 10^20 ms cannot come from one
// 64-bit product.
INSTANTIATE_TEST_SUITE_P(
    Instants, DateTextTest,
    testing::Values(DateCase{{0, 0}, "0"}, DateCase{{-1, 999999999}, "0"},
                    DateCase{{-86400, 0}, "0"}, DateCase{{0, 999999}, "0"},
                    DateCase{{0, 1000000}, "1"}, DateCase{{1, 999999}, "1000"},
                    DateCase{{1700000000, 123456789}, "1700000000123"},
                    // Beyond what 64 bits of milliseconds hold.
                    DateCase{{100000000000000000, 0}, "100000000000000000000"}),
    host_test::CaseName());

struct PathCase {
  const char* path;
  const char* name;  // nullptr: no final name
  const char* folder;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.path; }

class FolderTextTest : public testing::TestWithParam<PathCase> {};

// A null expected name means final_name must answer nothing. The folder is compared in every case.
TEST_P(FolderTextTest, SplitsFinalNameFromFolder) {
  const auto& c = GetParam();
  auto name = final_name(c.path);
  if (c.name) {
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, c.name);
  } else {
    EXPECT_FALSE(name.has_value());
  }
  EXPECT_EQ(folder_text(c.path), c.folder);
}

// Only "/" separates, so a backslash stays in the name and "C:\\a.pdf" has no folder. Trailing "/"
// and "/." are dropped, and the root gives folder "/". Paths that are only separators, end in
// "..", or are "." or empty have no final name and an empty folder.
INSTANTIATE_TEST_SUITE_P(
    Paths, FolderTextTest,
    testing::Values(PathCase{"/docs/a\\b.pdf", "a\\b.pdf", "/docs"},
                    PathCase{"C:\\a.pdf", "C:\\a.pdf", ""}, PathCase{"D:/x/y.pdf", "y.pdf", "D:/x"},
                    PathCase{"a.pdf", "a.pdf", ""}, PathCase{"/home/u/a.pdf", "a.pdf", "/home/u"},
                    PathCase{"/a.pdf", "a.pdf", "/"}, PathCase{"/x//y.pdf", "y.pdf", "/x"},
                    PathCase{"/docs/", "docs", "/"}, PathCase{"/x/Docs\\", "Docs\\", "/x"},
                    PathCase{"/x/y/.", "y", "/x"}, PathCase{"/x/y/./", "y", "/x"},
                    PathCase{"/", nullptr, ""}, PathCase{"//", nullptr, ""},
                    PathCase{"/x/..", nullptr, ""}, PathCase{"", nullptr, ""},
                    PathCase{".", nullptr, ""}),
    host_test::CaseName());

struct Utf8Case {
  const char* bytes;
  const char* text;
};

void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.bytes; }

class Utf8TextTest : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8TextTest, ReplacesEachInvalidPartOnce) {
  EXPECT_EQ(fw::valid_utf8(GetParam().bytes), GetParam().text);
  // is_valid_utf8 is true exactly when repair leaves the text unchanged.
  EXPECT_EQ(fw::is_valid_utf8(GetParam().bytes), GetParam().text == GetParam().bytes);
}

#define FFFD "\xEF\xBF\xBD"
// A sequence that starts well and is then cut counts as one part. A lead byte that can start no
// valid sequence, like the overlong, surrogate and too-large ones here, gives one U+FFFD per byte.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8TextTest,
    testing::Values(Utf8Case{"plain.pdf", "plain.pdf"},
                    Utf8Case{"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},
                    Utf8Case{"a\xFF" "b", "a" FFFD "b"}, Utf8Case{"a\xC3", "a" FFFD},
                    Utf8Case{"\xE2\x82x", FFFD "x"},        // cut-off sequence: one U+FFFD
                    Utf8Case{"\xC0\xAF", FFFD FFFD},         // overlong
                    Utf8Case{"\xED\xA0\x80", FFFD FFFD FFFD},  // surrogate
                    Utf8Case{"\xF4\x90\x80\x80", FFFD FFFD FFFD FFFD}),
    host_test::CaseName());  // above U+10FFFF
#undef FFFD

TEST(JsonTextTest, EscapesOnlyWhatJsonRequires) {
  std::string out;
  append_json_string(out, "q\" s\\ \b\t\n\f\r \x01\x1f\x7f /\xC3\xA9");
  EXPECT_EQ(out, "\"q\\\" s\\\\ \\b\\t\\n\\f\\r \\u0001\\u001f\x7f /\xC3\xA9\"");
}

TEST(JsonTextTest, RecordsAreCompactWithKeysInOrder) {
  EXPECT_EQ(document_records_json({}), "[]");
  // The fields are given in the order the JSON writes them: name, size, date, path, full_path,
  // is_locked.
  DocumentRecord a{"a.pdf", "0 B", "0", "/x", "/x/a.pdf", false};
  DocumentRecord b{"b\\c.pdf", "1.0 KB", "12", "C:\\d", "C:\\d\\b\\c.pdf", true};
  std::string text = document_records_json({a, b});
  // The output has no spaces, and each backslash in a name or path is doubled.
  EXPECT_EQ(text,
            "[{\"name\":\"a.pdf\",\"size\":\"0 B\",\"date\":\"0\",\"path\":\"/x\","
            "\"full_path\":\"/x/a.pdf\",\"is_locked\":false},"
            "{\"name\":\"b\\\\c.pdf\",\"size\":\"1.0 KB\",\"date\":\"12\",\"path\":\"C:\\\\d\","
            "\"full_path\":\"C:\\\\d\\\\b\\\\c.pdf\",\"is_locked\":true}]");
  // An independent reader gets the texts back unchanged.
  auto parsed = nlohmann::json::parse(text);
  // Parsing with nlohmann checks the escaping against a separate reader.
  EXPECT_EQ(parsed[1]["full_path"], b.full_path);
  EXPECT_EQ(parsed[1]["is_locked"], true);
}

struct ExtensionCase {
  const char* name;
  bool pdf;
};

void PrintTo(const ExtensionCase& c, std::ostream* out) { *out << c.name; }

class PdfExtensionTest : public testing::TestWithParam<ExtensionCase> {};

// The comparison is case-blind. A name that is only ".pdf" is refused, while "..pdf" has the name
// "." and passes, and "a." has an empty extension.
TEST_P(PdfExtensionTest, ComparesLowerCasedExtension) {
  EXPECT_EQ(has_pdf_extension(GetParam().name), GetParam().pdf);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PdfExtensionTest,
    testing::Values(ExtensionCase{"a.pdf", true}, ExtensionCase{"X.PDF", true},
                    ExtensionCase{"y.Pdf", true}, ExtensionCase{"a.b.pdf", true},
                    ExtensionCase{"..pdf", true}, ExtensionCase{".pdf", false},
                    ExtensionCase{"notes.pdf.txt", false}, ExtensionCase{"pdf", false},
                    ExtensionCase{"a.pdfx", false}, ExtensionCase{"a.pd", false},
                    ExtensionCase{"a.", false}),
    host_test::CaseName());

}  // namespace
}  // namespace korvel
