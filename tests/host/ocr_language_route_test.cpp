// The read-only route to the system's OCR language data, over folders made by the test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/build_app_context.hpp"
#include "config/ocr_language_route.hpp"

namespace korvel {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder from mkdtemp, which fills in the XXXXXX in place through data().
// SetUp creates "first" and "second" inside it, and TearDown removes the whole tree.
class LanguageDataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvel-tessdata-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    fs::create_directories(first());
    fs::create_directories(second());
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string first() const { return root_ + "/first"; }
  std::string second() const { return root_ + "/second"; }
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next line reads it.
  static void put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::string root_;
};

TEST(LanguageDataName, AcceptsDataFileNamesOnly) {
  for (const char* name : {"rus.traineddata", "chi_sim.traineddata", "uzb_cyrl.traineddata"})
    EXPECT_TRUE(is_language_data_name(name)) << name;
  // Each rejected name differs from an accepted one in a single way: a path part, an upper-case
  // letter, an extra suffix or character, a two-letter code, or a script part longer than the
  // accepted ones.
  for (const char* name : {"", "rus", ".traineddata", "../rus.traineddata", "x/rus.traineddata", "Rus.traineddata",
                           "rus.traineddata.gz", "rus.traineddata/", "ru.traineddata", "rus..traineddata",
                           "/etc/passwd", "rus.traineddata\n", "chi_simplified.traineddata", "rus.config"})
    EXPECT_FALSE(is_language_data_name(name)) << name;
}

TEST(LanguageDataFolders, PrefixReplacesTheSystemFolders) {
  // A non-empty prefix is the only folder searched. A null or empty prefix falls back to the two
  // system folders, in this order.
  EXPECT_EQ(language_data_folders("/opt/tessdata"), std::vector<std::string>{"/opt/tessdata"});
  const std::vector<std::string> system = {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata"};
  EXPECT_EQ(language_data_folders(nullptr), system);
  EXPECT_EQ(language_data_folders(""), system);
}

// Folder order decides: while only the second folder holds the name it is found there, and once
// the first holds it too the first wins.
TEST_F(LanguageDataFiles, FindsTheFirstRegularFileInFolderOrder) {
  put(second() + "/rus.traineddata", "second");
  EXPECT_EQ(find_language_data("rus.traineddata", {first(), second()}), second() + "/rus.traineddata");
  put(first() + "/rus.traineddata", "first");
  EXPECT_EQ(find_language_data("rus.traineddata", {first(), second()}), first() + "/rus.traineddata");
  // A folder of that name is not data; nor is anything for a name of another kind.
  fs::create_directories(first() + "/deu.traineddata");
  EXPECT_EQ(find_language_data("deu.traineddata", {first(), second()}), std::nullopt);
  put(first() + "/notes.txt", "x");
  EXPECT_EQ(find_language_data("notes.txt", {first()}), std::nullopt);
  // A name that climbs out with "../" finds nothing, even though the file it points to exists in
  // first.
  EXPECT_EQ(find_language_data("../first/rus.traineddata", {second()}), std::nullopt);
  EXPECT_EQ(find_language_data("fra.traineddata", {first(), second()}), std::nullopt);
}

// first gets three links: one to a file outside both folders, one into second, and one to
// /etc/passwd.
TEST_F(LanguageDataFiles, LinksServeOnlyFilesInsideTheDataFolders) {
  put(root_ + "/secret", "outside");
  put(second() + "/fra.traineddata", "french");
  fs::create_symlink(root_ + "/secret", first() + "/deu.traineddata");
  fs::create_symlink("../second/fra.traineddata", first() + "/fra.traineddata");
  fs::create_symlink("/etc/passwd", first() + "/rus.traineddata");
  const std::vector<std::string> folders = {first(), second()};
  EXPECT_EQ(find_language_data("deu.traineddata", folders), std::nullopt);
  EXPECT_EQ(find_language_data("rus.traineddata", folders), std::nullopt);
  EXPECT_EQ(find_language_data("rus.traineddata", {first()}), std::nullopt);
  // Into another data folder: that file, as it is named there.
  EXPECT_EQ(find_language_data("fra.traineddata", folders), second() + "/fra.traineddata");
  // With only first listed, the link into second leads outside the listed folders and is refused.
  // The same link passes when second is listed.
  EXPECT_EQ(find_language_data("fra.traineddata", {first()}), std::nullopt);
  // A data folder that is itself a link serves its own files.
  fs::create_symlink(second(), root_ + "/via");
  // The answer names the file under the resolved folder, second(), not under the link "via".
  EXPECT_EQ(find_language_data("fra.traineddata", {root_ + "/via"}), second() + "/fra.traineddata");
}

TEST_F(LanguageDataFiles, TheRouteServesOnlyItsPrefixWithDecodedNames) {
  put(first() + "/chi_sim.traineddata", "data");
  const std::vector<fw::FileRoute> routes = {ocr_language_route(first().c_str())};
  EXPECT_EQ(fw::route_for(routes, "/index.html"), nullptr);
  EXPECT_EQ(fw::route_for(routes, "/tessdata"), nullptr);
  // %5F decodes to an underscore, so this request names chi_sim.traineddata.
  const fw::FileRoute* route = fw::route_for(routes, "/tessdata/chi%5Fsim.traineddata");
  ASSERT_NE(route, nullptr);
  auto file = fw::routed_file(*route, "/tessdata/chi%5Fsim.traineddata");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->path, first() + "/chi_sim.traineddata");
  EXPECT_EQ(file->content_type, "application/octet-stream");
  // None of these gives a file: a bare prefix, a climb out with an encoded "../", or a name with
  // no file behind it.
  for (const char* path : {"/tessdata/", "/tessdata/..%2Ffirst%2Fchi_sim.traineddata", "/tessdata/rus.traineddata"})
    EXPECT_FALSE(fw::routed_file(*route, path).has_value()) << path;
}

// Even an empty asset index yields exactly one file route, the language data route.
TEST(AppContext, CarriesTheLanguageDataRoute) {
  auto context = build_app_context(fw::AssetIndex{});
  ASSERT_EQ(context.file_routes.size(), 1u);
  EXPECT_EQ(context.file_routes[0].prefix, kOcrLanguagePrefix);
}

}  // namespace
}  // namespace korvel
