/*
 * Tests the custom scheme's file serving. serve_asset maps a request path to an embedded file and
 * its MIME type, asset_content_type chooses the type, split_request_uri splits an address into
 * host and still-escaped path, and decode_uri_path does the percent-decoding. It also checks that
 * the embedded index matches the built distribution folder byte for byte. Parameterized suites
 * list their cases as plain structs, and PrintTo gives each case its request text in failure
 * output.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "framework/core/asset_protocol.hpp"
#include "tests/host/case_name.hpp"

namespace {

// Bytes that begin like an HTML document, used to show that sniffing overrides the .js extension
// but not the .svg one.
const fw::Bytes kHtml = {'<', '!', 'd', 'o', 'c', 't', 'y', 'p', 'e', ' ', 'h', 't', 'm', 'l', '>'};

struct ResolveCase {
  const char* request;
  const char* key;
  const char* type;
};

// gtest finds this PrintTo by argument-dependent lookup in the same namespace; without it a
// failing case would print as raw bytes.
void PrintTo(const ResolveCase& c, std::ostream* out) { *out << c.request; }

class AssetResolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(AssetResolve, FindsTheFileAndItsType) {
  const auto index = fw::embedded_asset_index();
  auto served = fw::serve_asset(index, GetParam().request);
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->key, GetParam().key);
  EXPECT_EQ(served->content_type, GetParam().type);
}

// "" and "/" map to index.html. The extensionless "/splash" finds splash.html, a trailing slash is
// dropped, and escapes are decoded before lookup, so "%6C" matches the letter "l". An unknown path
// falls back to index.html as text/html.
INSTANTIATE_TEST_SUITE_P(
    EmbeddedIndex, AssetResolve,
    ::testing::Values(ResolveCase{"", "/index.html", "text/html"},
                      ResolveCase{"/", "/index.html", "text/html"},
                      ResolveCase{"/index.html", "/index.html", "text/html"},
                      ResolveCase{"/splash", "/splash.html", "text/html"},
                      ResolveCase{"/splash.html/", "/splash.html", "text/html"},
                      ResolveCase{"/sp%6Cash.html", "/splash.html", "text/html"},
                      ResolveCase{"/no/such/file.js", "/index.html", "text/html"},
                      ResolveCase{"/splash.png", "/splash.png", "image/png"},
                      ResolveCase{"/icon.png", "/icon.png", "image/png"},
                      ResolveCase{"/pdf.svg", "/pdf.svg", "image/svg+xml"},
                      ResolveCase{"/folder.svg", "/folder.svg", "image/svg+xml"}),
    host_test::CaseName());

// Precedence shown: a .svg name wins over the content; otherwise sniffed HTML or PNG bytes beat
// the extension; bytes like the script text fall back to the extension (.js, .mjs, .css, .wasm).
TEST(AssetContentType, SvgByNameThenSniffingThenExtension) {
  EXPECT_EQ(fw::asset_content_type("/x.svg", kHtml), "image/svg+xml");
  EXPECT_EQ(fw::asset_content_type("/x.js", kHtml), "text/html");
  const fw::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0};
  EXPECT_EQ(fw::asset_content_type("/x.css", png), "image/png");
  const fw::Bytes script = {'e', 'x', 'p', 'o', 'r', 't'};
  EXPECT_EQ(fw::asset_content_type("/assets/index-abc.js", script), "text/javascript");
  EXPECT_EQ(fw::asset_content_type("/pdf.js/pdf.worker.min.mjs", script), "text/javascript");
  EXPECT_EQ(fw::asset_content_type("/assets/index-abc.css", script), "text/css");
  // PDF.js's decoders, with the type a streaming WebAssembly compile requires.
  const fw::Bytes wasm = {0, 'a', 's', 'm', 1, 0, 0, 0};
  EXPECT_EQ(fw::asset_content_type("/pdf.js/wasm/openjpeg.wasm", wasm), "application/wasm");
}

struct UriCase {
  const char* uri;
  const char* host;  // null: not a request of the scheme
  const char* path;
};

void PrintTo(const UriCase& c, std::ostream* out) { *out << c.uri; }

class RequestUri : public ::testing::TestWithParam<UriCase> {};

TEST_P(RequestUri, SplitsHostAndEscapedPath) {
  // Only addresses of the "korvel" scheme give a value; any other scheme, or a single slash after
  // the colon, gives nullopt.
  auto target = fw::split_request_uri(GetParam().uri, "korvel");
  if (!GetParam().host) {
    EXPECT_FALSE(target.has_value());
    return;
  }
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->host, GetParam().host);
  EXPECT_EQ(target->path, GetParam().path);
}

// A missing path becomes "/". Escapes stay undecoded even when malformed. The path is cut at the
// first "?" or "#", whichever comes first, so "a#b?c" gives "/a". Any host is accepted here.
INSTANTIATE_TEST_SUITE_P(
    Addresses, RequestUri,
    testing::Values(UriCase{"korvel://localhost/", "localhost", "/"},
                    UriCase{"korvel://localhost", "localhost", "/"},
                    UriCase{"korvel://localhost/%", "localhost", "/%"},
                    UriCase{"korvel://localhost/%zz?x=1#top", "localhost", "/%zz"},
                    UriCase{"korvel://other.host/index.html", "other.host", "/index.html"},
                    UriCase{"korvel://localhost/a#b?c", "localhost", "/a"},
                    UriCase{"http://localhost/", nullptr, nullptr},
                    UriCase{"korvel:/localhost/", nullptr, nullptr}),
    host_test::CaseName());

// Escapes that cannot be decoded do not produce an error; such paths fall back to the main page,
// just as an unknown file does.
TEST(AssetPath, MalformedEscapesFindTheMainPage) {
  const auto index = fw::embedded_asset_index();
  for (const char* path : {"/%", "/%zz", "/%F", "/%%41", "/%C3"}) {
    auto served = fw::serve_asset(index, path);
    ASSERT_TRUE(served.has_value()) << path;
    EXPECT_EQ(served->key, "/index.html") << path;
    EXPECT_EQ(served->content_type, "text/html") << path;
  }
}

TEST(AssetPath, PercentEscapesDecodeAndInvalidUtf8IsReplaced) {
  // Incomplete or non-hex escapes stay as literal text. A decoded byte that is not valid UTF-8
  // becomes U+FFFD (EF BF BD), and valid multi-byte sequences are kept.
  EXPECT_EQ(fw::decode_uri_path("/a%20b%2Fc"), "/a b/c");
  EXPECT_EQ(fw::decode_uri_path("/%zz%4"), "/%zz%4");
  EXPECT_EQ(fw::decode_uri_path("/%FFx"), "/\xEF\xBF\xBDx");
  EXPECT_EQ(fw::decode_uri_path("/caf%C3%A9"), "/caf\xC3\xA9");
}

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string rather
// than an error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// KORVEL_DIST_DIR is a build-time macro naming the built folder. Keys are "/" plus the generic
// relative path, so the comparison does not depend on the platform's separator. Files under
// "/.vite/" must be absent from the index, because the final set comparison excludes them.
TEST(EmbeddedIndex, HoldsExactlyTheBuiltFilesWithTheSameBytes) {
  const std::filesystem::path dist = KORVEL_DIST_DIR;
  const auto index = fw::embedded_asset_index();
  std::set<std::string> on_disk;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    const std::string key = "/" + std::filesystem::relative(entry.path(), dist).generic_string();
    if (key.rfind("/.vite/", 0) == 0) continue;
    on_disk.insert(key);
    auto bytes = index.get(key);
    ASSERT_TRUE(bytes.has_value()) << key;
    const std::string expected = read_file(entry.path());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), expected) << key;
  }
  const auto keys = index.keys();
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), on_disk);
  for (const char* key : {"/index.html", "/splash.html", "/icon.png", "/splash.png", "/pdf.svg",
                          "/folder.svg", "/pdf.js/wasm/openjpeg.wasm", "/pdf.js/wasm/jbig2.wasm",
                          "/pdf.js/wasm/qcms_bg.wasm"})
    EXPECT_TRUE(on_disk.count(key)) << key;
  // Lookup is case-sensitive: an upper-cased key finds nothing.
  EXPECT_FALSE(index.get("/INDEX.HTML").has_value());
  // The compressed total must stay under 1 << 26 bytes, which is 64 MiB.
  EXPECT_LT(index.packed_bytes(), 1u << 26);
}

}  // namespace
